// kelo-service under polling load: requests/s and p99 latency of 32 clients polling for codes, then the same
// with 200 idle connections open, against a thread-per-connection server (cpp-httplib, 8 workers, the
// service's former network layer) answering the same word without a database, side by side in this run.
// Also the time of a sign-in with a wrong password against one with an unknown name (should be alike).
#include "database.h"
#include "demodata.h"
#include "httpservice.h"
#include "schema.h"
#include "secrets.h"
#include "serviceconfig.h"
#include "textsplit.h"

#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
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

struct Figures {
    double perSecond = 0;
    double p99Ms = 0;
    int failed = 0;
};

// Connections that connect and then say nothing.
std::vector<int> openIdle(int port, int count) {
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

Figures poll(int port, const std::vector<std::string>& targets, double seconds) {
    std::vector<std::vector<double>> latencies(kClients);
    std::atomic<int> failed{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(2, 0);
            client.set_connection_timeout(2, 0);
            const std::string& target = targets[static_cast<size_t>(c) % targets.size()];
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
    f.p99Ms = all.empty() ? 0 : all[all.size() * 99 / 100];
    f.failed = failed;
    return f;
}

void report(const char* what, const Figures& f) {
    std::printf("%-44s %8.0f requests/s   p99 %7.2f ms   failed %d\n", what, f.perSecond, f.p99Ms, f.failed);
}

std::string get(int port, const std::string& target) {
    httplib::Client client("127.0.0.1", port);
    const auto reply = client.Get(target.c_str());
    return reply ? reply->body : std::string();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(1.0, atof(argv[1])) : 5.0;
    InitSecrets();

    QTemporaryDir dir;
    ServiceConfig config;
    config.smsDelayMinSec = config.smsDelayMaxSec = 3600; // the polls find no SMS: the common answer
    Database db(dir.filePath(QStringLiteral("kelo.db")));
    PrepareSchema(db);
    DemoData::FillIfEmpty(db, config.clock());
    KeloService service(db, config);
    Listener listener(service);
    const int port = listener.Bind("127.0.0.1", 0);
    config.publicUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    listener.Start();

    const std::string login = get(port, "/http.aspx?action=loginIn&uid=demo&pwd=demo123");
    const std::string token = login.substr(login.find('|') + 1);
    const std::string numbers =
        get(port, "/http.aspx?action=getinfo&uid=demo&token=" + token + "&pid=1&lock=0&size=10&mobile=&cr=0");
    std::vector<std::string> targets;
    for (const QString& number : DelimitedSplit(QString::fromStdString(numbers).section(u'|', 0, 0), u';')) {
        targets.push_back("/http.aspx?action=getVcodeAndHoldMobilenum&uid=demo&token=" + token +
                          "&pid=1&mobile=" + number.toStdString());
    }
    if (targets.empty()) {
        std::fprintf(stderr, "bench_service: no numbers handed out (%s)\n", numbers.c_str());
        return 1;
    }

    httplib::Server baseline;
    baseline.new_task_queue = [] {
        return new httplib::ThreadPool(8);
    };
    baseline.set_tcp_nodelay(true);
    baseline.set_read_timeout(10, 0);
    baseline.Get("/http.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("not_receive", "text/plain; charset=utf-8");
    });
    const int baselinePort = baseline.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { baseline.listen_after_bind(); });
    while (!baseline.is_running())
        std::this_thread::yield();

    const Figures ours = poll(port, targets, seconds);
    const Figures theirs = poll(baselinePort, {"/http.aspx?action=getVcodeAndHoldMobilenum"}, seconds);
    std::vector<int> idle = openIdle(port, kIdle);
    const Figures oursIdle = poll(port, targets, seconds);
    for (int fd : idle)
        close(fd);
    idle = openIdle(baselinePort, kIdle);
    const Figures theirsIdle = poll(baselinePort, {"/http.aspx?action=getVcodeAndHoldMobilenum"}, seconds);
    for (int fd : idle)
        close(fd);

    std::printf("%d clients polling for %.0f s each:\n", kClients, seconds);
    report("kelo-service", ours);
    report("kelo-service, 200 idle connections open", oursIdle);
    report("thread-per-connection baseline", theirs);
    report("thread-per-connection, 200 idle connections", theirsIdle);
    std::printf("throughput ratio to the baseline: %.2f, with idle connections %.2f\n",
                ours.perSecond / std::max(1.0, theirs.perSecond),
                oursIdle.perSecond / std::max(1.0, theirsIdle.perSecond));

    std::vector<double> wrong, unknown;
    for (int i = 0; i < 3; ++i) {
        for (auto [name, times] : {std::pair{"demo", &wrong}, std::pair{"nobody", &unknown}}) {
            QElapsedTimer timer;
            timer.start();
            get(port, std::string("/http.aspx?action=loginIn&uid=") + name + "&pwd=wrong" + std::to_string(i));
            times->push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }
    }
    std::printf("sign-in: wrong password %.0f ms, unknown name %.0f ms (ratio %.2f)\n", median(wrong), median(unknown),
                median(unknown) / std::max(1.0, median(wrong)));

    baseline.stop();
    serving.join();
    listener.Stop();
    return 0;
}
