// kelo-service under polling load: requests/s and p99 latency of 32 clients polling for codes on kept-alive
// connections, the same with 200 idle connections open, with 128 and 256 clients, and 32 clients over TLS; and
// the time of a sign-in with a wrong password against one with an unknown name (they should be alike). Each
// kelo-service program named on the command line is measured (default: the one of this build; name an older
// build's to compare before and after), beside a thread-per-connection server (cpp-httplib, 8 workers, one per
// client for 128 and 256 clients and over TLS) that answers the same word without a database, all in this run. Goals:
// no row below half the 32-client row, TLS p99 under 50 ms.
//   bench_service [SECONDS] [KELO-SERVICE ...]
#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int kClients = 32;
constexpr int kIdle = 200;
// Client counts of the larger rows; the baseline gives each of them one server thread per client.
constexpr int kManyClients[] = {128, 256};

// perSecond counts only answers with status 200; failed counts the rest, including timeouts.
struct Figures {
    double perSecond = 0;
    double p99Ms = 0;
    int failed = 0;
};

// Connections that connect and then say nothing.
std::vector<int> openIdle(int port, int count) {
    // Connects count sockets to the loopback port; a socket whose connect fails is closed and left
    // out, so fewer than count may come back. The caller closes them.
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            fds.push_back(fd);
        else
            close(fd);
    }
    return fds;
}

// Where the clients connect: plain HTTP, or HTTPS trusting the demo authority caFile.
struct Target {
    int port = 0;
    std::string caFile;
};

// Runs clientCount threads, each with its own kept-alive client, for seconds of wall time. Each
// thread writes only its own latency vector, so no lock is needed; failures go to an atomic
// counter.
Figures poll(const Target& at, const std::vector<std::string>& targets, double seconds, int clientCount = kClients) {
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clientCount));
    std::atomic<int> failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < clientCount; ++c) {
        clients.emplace_back([&, c] {
            const std::string scheme = at.caFile.empty() ? "http://" : "https://";
            httplib::Client client(scheme + "127.0.0.1:" + std::to_string(at.port));
            if (!at.caFile.empty()) {
                client.set_ca_cert_path(at.caFile.c_str());
                client.enable_server_certificate_verification(true);
            }
            client.set_keep_alive(true);
            client.set_read_timeout(2, 0);
            client.set_connection_timeout(2, 0);
            // Client c polls targets[c % size]: with 10 targets and 32 clients, targets 0 and 1
            // get four clients and the other eight get three. Callers pass a non-empty list.
            const std::string& target = targets[static_cast<size_t>(c) % targets.size()];
            // A request in flight when stop is set still completes and is counted, while perSecond
            // divides by the nominal seconds.
            while (!stop) {
                QElapsedTimer timer;
                timer.start();
                const auto reply = client.Get(target.c_str());
                if (!reply || reply->status != 200)
                    ++failed;
                else
                    latencies[static_cast<size_t>(c)].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int>(seconds * 1000)));
    stop = true;
    for (std::thread& t : clients)
        t.join();
    std::vector<double> all;
    for (const auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    Figures f;
    f.perSecond = static_cast<double>(all.size()) / seconds;
    // p99 is the element at index size * 99 / 100 of the sorted latencies: of 10 000 samples,
    // index 9 900.
    f.p99Ms = all.empty() ? 0 : all[all.size() * 99 / 100];
    f.failed = failed;
    return f;
}

// Keeps kIdle idle connections open through a kClients poll and closes them afterwards.
Figures pollWithIdle(const Target& at, const std::vector<std::string>& targets, double seconds) {
    const std::vector<int> idle = openIdle(at.port, kIdle);
    const Figures f = poll(at, targets, seconds);
    for (int fd : idle)
        close(fd);
    return f;
}

void report(const QString& what, const Figures& f) {
    std::printf("%-60s %8.0f requests/s   p99 %8.2f ms   failed %d\n", qPrintable(what), f.perSecond, f.p99Ms,
                f.failed);
}

// A fresh client per call with a 30 s read timeout; returns the body whatever the status, and an
// empty string when there is no reply at all.
std::string get(const Target& at, const std::string& target) {
    httplib::Client client((at.caFile.empty() ? "http://" : "https://") + std::string("127.0.0.1:") +
                           std::to_string(at.port));
    if (!at.caFile.empty()) {
        client.set_ca_cert_path(at.caFile.c_str());
        client.enable_server_certificate_verification(true);
    }
    client.set_read_timeout(30, 0);
    const auto reply = client.Get(target.c_str());
    return reply ? reply->body : std::string();
}

// `serve` with the demo data and SMS that never arrive (the common poll answer), on a free port; over TLS
// with the certificate and key of tls when given.
class Service {
public:
    Service(const QString& program, const QString& folder, const QStringList& tls = {}) {
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(program, QStringList{"serve", "--db", folder + "/kelo.db", "--listen", "127.0.0.1:0", "--demo",
                                            "--sms-delay", "3600"} +
                                    tls);
        QElapsedTimer waited;
        waited.start();
        while (port_ <= 0 && waited.elapsed() < 60000 && process_.waitForReadyRead(1000)) {
            while (process_.canReadLine()) {
                const QString line = QString::fromUtf8(process_.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("listening on 127.0.0.1:")))
                    port_ = line.section(u':', 1).toInt();
            }
        }
    }
    // Asks the process to end, kills it if it has not exited after 10 s, then waits for it.
    ~Service() {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished();
    }
    int port() const { return port_; }

private:
    QProcess process_;
    int port_ = 0;
};

// The poll addresses of ten numbers handed out to the demo account, or nothing.
std::vector<std::string> pollTargets(const Target& at) {
    // The token is the text after the first | of the sign-in answer.
    const std::string login = get(at, "/http.aspx?action=loginIn&uid=demo&pwd=demo123");
    const std::string token = login.substr(login.find('|') + 1);
    const std::string numbers =
        get(at, "/http.aspx?action=getinfo&uid=demo&token=" + token + "&pid=1&lock=0&size=10&mobile=&cr=0");
    std::vector<std::string> targets;
    // Numbers are the part before the first |, split on semicolons; empty pieces are skipped, so
    // a;b|rest gives two targets and an empty answer gives none.
    const std::string list = numbers.substr(0, numbers.find('|'));
    for (size_t start = 0; start < list.size();) {
        const size_t end = std::min(list.find(';', start), list.size());
        if (end > start) {
            targets.push_back("/http.aspx?action=getVcodeAndHoldMobilenum&uid=demo&token=" + token +
                              "&pid=1&mobile=" + list.substr(start, end - start));
        }
        start = end + 1;
    }
    return targets;
}

// Order: a plain service for the poll rows and the sign-in times, then a second service in its own
// folder over TLS. Each early return skips every row after it.
void measure(const QString& program, double seconds, const QString& tlsFolder) {
    QTemporaryDir folder;
    Service service(program, folder.path());
    const Target at{service.port(), {}};
    if (at.port <= 0) {
        std::printf("%s: did not start\n", qPrintable(program));
        return;
    }
    const std::vector<std::string> targets = pollTargets(at);
    if (targets.empty()) {
        std::printf("%s: no numbers handed out\n", qPrintable(program));
        return;
    }
    report(program, poll(at, targets, seconds));
    report(program + QStringLiteral(", 200 idle connections"), pollWithIdle(at, targets, seconds));
    for (int clients : kManyClients)
        report(program + QStringLiteral(", %1 clients").arg(clients), poll(at, targets, seconds, clients));

    std::vector<double> wrong, unknown;
    for (int i = 0; i < 3; ++i) {
        // Three rounds alternate the two names, each round with a different wrong password.
        for (auto [name, times] : {std::pair{"demo", &wrong}, std::pair{"nobody", &unknown}}) {
            QElapsedTimer timer;
            timer.start();
            get(at, std::string("/http.aspx?action=loginIn&uid=") + name + "&pwd=wrong" + std::to_string(i));
            times->push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("%-60s wrong password %.0f ms, unknown name %.0f ms (ratio %.2f)\n", "  sign-in", median(wrong),
                median(unknown), median(unknown) / std::max(1.0, median(wrong)));

    QTemporaryDir tlsData;
    Service tls(program, tlsData.path(),
                {"--tls-cert", tlsFolder + "/server.pem", "--tls-key", tlsFolder + "/server.key"});
    const Target tlsAt{tls.port(), (tlsFolder + "/ca.pem").toStdString()};
    // No port and no numbers over TLS both print the same line.
    const std::vector<std::string> tlsTargets = tlsAt.port > 0 ? pollTargets(tlsAt) : std::vector<std::string>();
    if (tlsTargets.empty())
        std::printf("%s: does not serve TLS\n", qPrintable(program));
    else
        report(program + QStringLiteral(", TLS"), poll(tlsAt, tlsTargets, seconds));
}

// The thread-per-connection server: a pool of threads each serving one kept-alive connection at a time.
template <class Server>
Figures baseline(Server& server, const Target& at, double seconds, int threads, int clients, bool idle) {
    // Replaces the server's task queue with a pool of threads workers; with 8 workers and 32
    // kept-alive clients only 8 connections are served at a time.
    server.new_task_queue = [threads] {
        return new httplib::ThreadPool(static_cast<size_t>(threads));
    };
    server.set_tcp_nodelay(true);
    server.Get("/http.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not_receive", "text/plain; charset=utf-8");
    });
    // Copies at so the TLS row keeps its caFile, then takes the port just bound.
    Target bound = at;
    bound.port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    // A single target; in the idle case the poll always uses kClients, whatever clients says.
    const std::vector<std::string> target{"/http.aspx?action=getVcodeAndHoldMobilenum"};
    const Figures f = idle ? pollWithIdle(bound, target, seconds) : poll(bound, target, seconds, clients);
    // Stops and joins before returning, so the caller's server can be destroyed at the end of its
    // scope.
    server.stop();
    serving.join();
    return f;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // At least 1 s per row, default 5; the remaining arguments name the programs to measure.
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 5.0;
    QStringList programs;
    for (int i = 2; i < argc; ++i)
        programs.append(QString::fromLocal8Bit(argv[i]));
    if (programs.isEmpty())
        programs.append(QStringLiteral(KELO_SERVICE));

    QTemporaryDir tls;
    // make-demo-tls writes server.pem, server.key and ca.pem into this folder, which measure and
    // the TLS baseline read.
    if (QProcess::execute(QStringLiteral(MAKE_DEMO_TLS), {tls.path()}) != 0) {
        std::printf("make-demo-tls failed\n");
        return 1;
    }
    std::printf("%d clients polling for %.0f s each unless said otherwise:\n", kClients, seconds);
    for (const QString& program : programs)
        measure(program, seconds, tls.path());

    const Target plain{};
    {
        // Each baseline gets its own server in its own scope, so each row starts on a new server.
        httplib::Server server;
        report(QStringLiteral("thread-per-connection server, no database"),
               baseline(server, plain, seconds, 8, kClients, false));
    }
    {
        httplib::Server server;
        report(QStringLiteral("thread-per-connection server, 200 idle connections"),
               baseline(server, plain, seconds, 8, kClients, true));
    }
    for (int clients : kManyClients) {
        httplib::Server server;
        // One worker thread per client for 128 and 256 clients.
        report(QStringLiteral("thread-per-connection server, %1 clients").arg(clients),
               baseline(server, plain, seconds, clients, clients, false));
    }
    {
        const std::string folder = tls.path().toStdString();
        // The TLS baseline serves with kClients workers, one per client.
        httplib::SSLServer server((folder + "/server.pem").c_str(), (folder + "/server.key").c_str());
        const Target secure{0, folder + "/ca.pem"};
        report(QStringLiteral("thread-per-connection server, TLS"),
               baseline(server, secure, seconds, kClients, kClients, false));
    }
    return 0;
}
