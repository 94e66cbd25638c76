// Many client tasks at once: parallel polls while SMS keep arriving, accounts racing for the same numbers, and
// hundreds of kept-alive connections pipelining requests.
#include "database.h"
#include "leases.h"
#include "servicefixture.h"
#include "textsplit.h"

#include <httplib.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {

constexpr int kPollers = 8;
constexpr int kPollsEach = 50;
constexpr int kInjectedEach = 10;

QString numberOf(const QString& getinfoAnswer) {
    return DelimitedSplit(DelimitedSplit(getinfoAnswer, u'|').value(0), u';').value(0);
}

// One task frame's connection, as the client keeps it.
class Frame {
public:
    Frame(int port, QString token) : client_("127.0.0.1", port), token_(std::move(token)) {}
    QString action(const QString& user, const QString& query) {
        const std::string target =
            QStringLiteral("/http.aspx?uid=%1&token=%2&action=%3").arg(user, token_, query).toStdString();
        const auto result = client_.Get(target.c_str());
        return result && result->status == 200 ? QString::fromStdString(result->body) : QStringLiteral("<failed>");
    }

private:
    httplib::Client client_;
    QString token_;
};

using SteadyClock = std::chrono::steady_clock;

// Keeps every thread of this program, and those it starts meanwhile, on one processor.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &before_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        pinAll(one);
    }
    ~OneProcessor() { pinAll(before_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    static void pinAll(const cpu_set_t& cpus) {
        for (const QString& thread :
             QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            sched_setaffinity(thread.toInt(), sizeof cpus, &cpus);
    }

    cpu_set_t before_;
};

// Kept-alive connections that each keep a few requests in flight, sent back to back without waiting for the
// answers, all driven from one thread.
class PipeliningClients {
public:
    PipeliningClients(int port, int connections, int depth) : depth_(depth) {
        for (int i = 0; i < connections; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                continue;
            }
            connections_.push_back(Connection{fd, {}, {}});
        }
    }
    ~PipeliningClients() {
        for (const Connection& c : connections_)
            ::close(c.fd);
    }

    int connected() const { return static_cast<int>(connections_.size()); }

    // Keeps every connection busy for loadMs, then waits up to drainMs for the answers still owed. Returns the
    // longest wait of any request, counting those never answered up to the end.
    std::chrono::milliseconds run(std::chrono::milliseconds loadMs, std::chrono::milliseconds drainMs) {
        const SteadyClock::time_point stopSending = SteadyClock::now() + loadMs;
        const SteadyClock::time_point giveUp = stopSending + drainMs;
        for (Connection& c : connections_) {
            for (int i = 0; i < depth_; ++i)
                send(c);
        }
        std::vector<pollfd> polls;
        for (const Connection& c : connections_)
            polls.push_back({c.fd, POLLIN, 0});
        while (SteadyClock::now() < giveUp && owed() > 0) {
            if (::poll(polls.data(), polls.size(), 100) <= 0)
                continue;
            for (size_t i = 0; i < polls.size(); ++i) {
                if (polls[i].revents == 0)
                    continue;
                Connection& c = connections_[i];
                char buffer[16384];
                const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) {
                    polls[i].fd = -1; // closed: its owed answers count as waiting to the end
                    continue;
                }
                c.received.append(buffer, n);
                while (takeAnswer(c)) {
                    longest_ = std::max(longest_, SteadyClock::now() - c.sent.front());
                    c.sent.pop_front();
                    if (SteadyClock::now() < stopSending)
                        send(c);
                }
            }
        }
        for (const Connection& c : connections_) {
            if (!c.sent.empty())
                longest_ = std::max(longest_, SteadyClock::now() - c.sent.front());
        }
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest_);
    }

    qint64 answered() const { return answered_; }

private:
    struct Connection {
        int fd;
        std::deque<SteadyClock::time_point> sent;
        QByteArray received;
    };

    static void send(Connection& c) {
        static const QByteArray request = "GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        if (::send(c.fd, request.constData(), static_cast<size_t>(request.size()), MSG_NOSIGNAL) == request.size())
            c.sent.push_back(SteadyClock::now());
    }

    // Removes one whole answer from the front of what came in.
    bool takeAnswer(Connection& c) {
        const qsizetype end = c.received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        const QByteArray head = c.received.left(end).toLower();
        const qsizetype field = head.indexOf("content-length:");
        const qsizetype length =
            field < 0 ? 0 : head.mid(field + 15, head.indexOf('\r', field) - field - 15).trimmed().toLongLong();
        if (c.received.size() < end + 4 + length)
            return false;
        c.received.remove(0, end + 4 + length);
        ++answered_;
        return true;
    }

    qsizetype owed() const {
        qsizetype n = 0;
        for (const Connection& c : connections_)
            n += c.sent.size();
        return n;
    }

    int depth_;
    std::vector<Connection> connections_;
    SteadyClock::duration longest_{};
    qint64 answered_ = 0;
};

// One request from a loopback address on a connection of its own, as a crowd sends it; gives up as soon as stop
// is set. The status (0: no answer) and the head of the answer.
struct CrowdAnswer {
    int status = 0;
    std::string head;
};

CrowdAnswer askFrom(int port, const std::string& address, const std::string& request, const std::atomic<bool>& stop) {
    CrowdAnswer answer;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(fd);
        return answer;
    }
    std::string received;
    pollfd p{fd, POLLIN, 0};
    char buffer[4096];
    while (!stop && received.find("\r\n\r\n") == std::string::npos) {
        const int ready = ::poll(&p, 1, 100);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    const size_t end = received.find("\r\n\r\n");
    if (end == std::string::npos || received.compare(0, 9, "HTTP/1.1 ") != 0)
        return answer;
    answer.status = std::atoi(received.c_str() + 9);
    answer.head = received.substr(0, end);
    return answer;
}

// Members of a crowd, each at an address of its own (prefix + 1, 2, ...), each on a thread calling step until
// it returns false or the crowd is stopped.
class Crowd {
public:
    Crowd(int size, const std::string& prefix, std::function<bool(const std::string& address, int member)> step) {
        for (int i = 0; i < size; ++i) {
            threads_.emplace_back([this, step, i, address = prefix + std::to_string(i + 1)] {
                while (!stop_ && step(address, i)) {
                }
                ++done_;
            });
        }
    }
    ~Crowd() { Stop(); }
    void Stop() {
        stop_ = true;
        for (std::thread& t : threads_) {
            if (t.joinable())
                t.join();
        }
    }
    const std::atomic<bool>& stopping() const { return stop_; }
    int done() const { return done_; }

private:
    std::atomic<bool> stop_{false};
    std::atomic<int> done_{0};
    std::vector<std::thread> threads_;
};

// The owner's sign-in, timed.
qint64 ownerSignInMs(const TestService& service, const QString& address, bool* signedIn) {
    QElapsedTimer timer;
    timer.start();
    *signedIn = !service.loginFrom(address).isEmpty();
    return timer.elapsed();
}

} // namespace

class TestServiceLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parallelPollsLoseNothing();
    void racingForNumbers();
    void keptAliveClientsNeverStall_data();
    void keptAliveClientsNeverStall();
    void ownerSignsInThroughACrowd_data();
    void ownerSignsInThroughACrowd();
    void signInThroughRegistrationFlood();
};

void TestServiceLoad::parallelPollsLoseNothing() {
    TestService service;
    const QString token = service.login();
    QStringList numbers;
    for (int i = 0; i < kPollers; ++i) {
        numbers.append(numberOf(service.action(token, QStringLiteral("getinfo"), "pid=1&lock=1&size=1&mobile=&cr=0")));
        QCOMPARE(numbers.last().size(), 11);
    }

    std::mutex guard;
    QList<QStringList> received(kPollers);
    QStringList odd;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPollers; ++i) {
        threads.emplace_back([&, i] {
            Frame frame(service.port(), token);
            const QString poll = QStringLiteral("getVcodeAndHoldMobilenum&pid=1&mobile=") + numbers[i];
            for (int n = 0; n < kPollsEach; ++n) {
                const QString answer = frame.action(QStringLiteral("demo"), poll);
                const QString other = frame.action(QStringLiteral("demo"), QStringLiteral("getUserInfos&"));
                std::lock_guard<std::mutex> lock(guard);
                if (answer.startsWith(numbers[i] + u'|'))
                    received[i].append(answer.mid(numbers[i].size() + 1));
                else if (answer != u"not_receive")
                    odd.append(answer);
                if (!other.startsWith(QStringLiteral("demo;0;")))
                    odd.append(other);
            }
        });
    }
    // The network delivers while the frames poll; the same file, its own transactions.
    threads.emplace_back([&] {
        for (int k = 0; k < kInjectedEach; ++k) {
            for (int i = 0; i < kPollers; ++i) {
                Transaction tx(service.db());
                const std::optional<Lease> lease = Leases::OpenLeaseOfNumber(service.db(), numbers[i]);
                Leases::AddSms(service.db(), lease->id, QStringLiteral("load-%1-%2").arg(i).arg(k), k);
                tx.commit();
            }
            std::this_thread::yield();
        }
    });
    for (std::thread& t : threads)
        t.join();
    QVERIFY2(odd.isEmpty(), qPrintable(odd.join(u'\n')));

    // Whatever the polls had not fetched yet is still there.
    Frame frame(service.port(), token);
    for (int i = 0; i < kPollers; ++i) {
        for (int n = 0; n < kInjectedEach + 2; ++n) {
            const QString answer = frame.action(QStringLiteral("demo"),
                                                QStringLiteral("getVcodeAndHoldMobilenum&pid=1&mobile=") + numbers[i]);
            if (answer == u"not_receive")
                break;
            received[i].append(answer.mid(numbers[i].size() + 1));
        }
        QCOMPARE(received[i].size(), kInjectedEach + 1); // the simulated SMS and the injected ones, once each
        QSet<QString> injected;
        for (const QString& text : received[i]) {
            if (text.startsWith(QStringLiteral("load-")))
                injected.insert(text);
        }
        QCOMPARE(injected.size(), kInjectedEach);
        QVERIFY(injected.contains(QStringLiteral("load-%1-%2").arg(i).arg(kInjectedEach - 1)));
    }
}

void TestServiceLoad::racingForNumbers() {
    TestService service;
    QStringList tokens;
    for (int i = 0; i < kPollers; ++i) {
        const QString name = QStringLiteral("racer%1").arg(i);
        service.addAccount(name, QStringLiteral("secret1"), 10000, 10);
        tokens.append(service.login(name, QStringLiteral("secret1")));
        QVERIFY(!tokens.last().isEmpty());
    }
    // 8 accounts ask for 5 numbers each of the 30 virtual-carrier numbers, at once.
    std::mutex guard;
    QStringList handed;
    QStringList answers;
    std::vector<std::thread> threads;
    for (int i = 0; i < kPollers; ++i) {
        threads.emplace_back([&, i] {
            Frame frame(service.port(), tokens[i]);
            const QString answer = frame.action(QStringLiteral("racer%1").arg(i),
                                                QStringLiteral("getinfo&pid=5&lock=0&size=5&mobile=&cr=4"));
            std::lock_guard<std::mutex> lock(guard);
            answers.append(answer);
            if (answer != u"no_data")
                handed += DelimitedSplit(DelimitedSplit(answer, u'|').value(0), u';');
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(answers.count(QStringLiteral("no_data")), 2);
    QCOMPARE(handed.size(), 30);
    QCOMPARE(QSet<QString>(handed.begin(), handed.end()).size(), 30);
}

void TestServiceLoad::keptAliveClientsNeverStall_data() {
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("inFlight"); // requests each connection keeps sent and unanswered
    QTest::addColumn<int>("seconds");
    // Exactly a batch of the loop's events ready at once is the risky case: given time to happen.
    QTest::newRow("128 connections, one request each") << 128 << 1 << 10;
    QTest::newRow("256 connections, two pipelined") << 256 << 2 << 4;
}

void TestServiceLoad::keptAliveClientsNeverStall() {
    // Busy kept-alive connections: the event loop must never sit out its idle timeout while requests wait
    // unread. On one processor the loop falls behind the clients, so that every connection is ready at once
    // as on a loaded machine. The bound is far above what this needs and far below that timeout.
    QFETCH(int, connections);
    QFETCH(int, inFlight);
    QFETCH(int, seconds);
    const OneProcessor pinned;
    TestService service(true, [](ServiceConfig& config) { config.connectionsPerAddress = 300; });
    PipeliningClients clients(service.port(), connections, inFlight);
    QCOMPARE(clients.connected(), connections);
    const std::chrono::milliseconds longest = clients.run(std::chrono::seconds(seconds), std::chrono::seconds(12));
    QVERIFY2(longest < std::chrono::seconds(3),
             qPrintable(
                 QStringLiteral("a request waited %1 ms (%2 answered)").arg(longest.count()).arg(clients.answered())));
}

void TestServiceLoad::ownerSignsInThroughACrowd_data() {
    QTest::addColumn<bool>("usualAddress"); // the owner signed in from there before
    QTest::newRow("owner at the usual address") << true;
    QTest::newRow("owner at a new address") << false;
}

void TestServiceLoad::ownerSignsInThroughACrowd() {
    // 200 addresses guess the owner's password, five times each, all at once. Each guess costs an Argon2id check
    // and the account's failures make the failing addresses wait: none of it may keep the owner's right
    // password waiting behind the crowd.
    QFETCH(bool, usualAddress);
    TestService service;
    bool signedIn = false;
    const qint64 quietMs = ownerSignInMs(service, QStringLiteral("127.0.3.1"), &signedIn);
    QVERIFY(signedIn);
    std::atomic<int> guessed{0};
    const int port = service.port();
    Crowd crowd(200, "127.0.2.", [&](const std::string& address, int) {
        thread_local int tries = 0;
        if (tries == 5)
            return false;
        const std::string request = "GET /http.aspx?action=loginIn&uid=demo&pwd=wrong" + std::to_string(tries++) +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        if (askFrom(port, address, request, crowd.stopping()).status != 0)
            ++guessed;
        return true;
    });
    // Past the account's first delay, with most guesses still to come.
    QTRY_VERIFY_WITH_TIMEOUT(guessed >= 60, 180000);
    const qint64 ownerMs =
        ownerSignInMs(service, usualAddress ? QStringLiteral("127.0.3.1") : QStringLiteral("127.0.3.2"), &signedIn);
    const int guessedBefore = guessed;
    crowd.Stop();
    qInfo("owner's sign-in: %lld ms quiet, %lld ms with the crowd (%d of 1000 guesses answered)", quietMs, ownerMs,
          guessedBefore);
    QVERIFY(signedIn);
    QVERIFY2(guessedBefore < 1000, "the crowd was through before the owner came");
    // One check in the way at most, and the owner's own, on a loaded machine: far from the crowd's 1000.
    QVERIFY2(ownerMs < 1000 + 4 * quietMs, qPrintable(QStringLiteral("%1 ms").arg(ownerMs)));
}

void TestServiceLoad::signInThroughRegistrationFlood() {
    // 100 addresses post 30 registrations each, ten a second: each accepted one costs an Argon2id hash. Sign-in
    // keeps its pace, and what the registrations' queue cannot take is told to come back later at once.
    TestService service;
    bool signedIn = false;
    const qint64 quietMs = ownerSignInMs(service, QStringLiteral("127.0.3.1"), &signedIn);
    QVERIFY(signedIn);
    constexpr int kMembers = 100;
    constexpr int kEach = 30;
    std::atomic<int> answered{0};
    std::atomic<int> busy{0};
    std::atomic<bool> busyWithoutRetryAfter{false};
    std::vector<std::atomic<int>> accepted(kMembers);
    const int port = service.port();
    // Every post carries the form's token, as from a browser that opened the page: the flood is real work.
    const TestService::FormStart form = service.formStart("/register.aspx");
    QVERIFY(!form.cookie.isEmpty() && !form.token.isEmpty());
    const std::string cookie = form.cookie.toStdString();
    const std::string token = form.token.toStdString();
    Crowd flood(kMembers, "127.0.4.", [&](const std::string& address, int member) {
        thread_local int posted = 0;
        if (posted == kEach)
            return false;
        const std::string body = "user=f" + std::to_string(member) + "x" + std::to_string(posted++) +
                                 "&password=secret123&password2=secret123&csrf=" + token;
        const std::string request = "POST /register.aspx HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                    "Cookie: " +
                                    cookie +
                                    "\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                    std::to_string(body.size()) + "\r\n\r\n" + body;
        const CrowdAnswer answer = askFrom(port, address, request, flood.stopping());
        if (answer.status != 0)
            ++answered;
        if (answer.status == 200)
            ++accepted[static_cast<size_t>(member)];
        if (answer.status == 503) {
            ++busy;
            if (answer.head.find("\r\nRetry-After: ") == std::string::npos)
                busyWithoutRetryAfter = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return true;
    });
    const auto acceptedInAll = [&accepted] {
        int sum = 0;
        for (const std::atomic<int>& a : accepted)
            sum += a;
        return sum;
    };
    // The registrations' thread is at work.
    QTRY_VERIFY_WITH_TIMEOUT(acceptedInAll() >= 2, 120000);
    qint64 ownerMs = 0;
    for (int i = 0; i < 3; ++i) {
        ownerMs = std::max(ownerMs, ownerSignInMs(service, QStringLiteral("127.0.3.%1").arg(2 + i), &signedIn));
        QVERIFY(signedIn);
    }
    const int floodDone = flood.done();
    flood.Stop();
    qInfo("sign-in: %lld ms quiet, %lld ms at worst in the flood; %d registrations answered, %d accepted, %d busy",
          quietMs, ownerMs, int(answered), acceptedInAll(), int(busy));
    QVERIFY2(floodDone < kMembers, "the flood was over before the sign-ins");
    QVERIFY(busy > 0);
    QVERIFY(!busyWithoutRetryAfter);
    for (const std::atomic<int>& a : accepted)
        QVERIFY(a <= 5);
    QVERIFY2(ownerMs < 1000 + 4 * quietMs, qPrintable(QStringLiteral("%1 ms").arg(ownerMs)));
}

QTEST_GUILESS_MAIN(TestServiceLoad)
#include "tst_serviceload.moc"
