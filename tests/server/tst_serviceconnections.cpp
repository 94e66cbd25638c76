// The service under hostile connections: idle and slowly dripping clients, slow bodies, too many connections
// from one address or in all, and pipelined requests on one keep-alive connection.
#include "servicefixture.h"

#include <QTest>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A raw TCP connection to the service on 127.0.0.1.
class RawConnection {
public:
    explicit RawConnection(int port) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawConnection() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(const QByteArray& bytes) const {
        return fd_ >= 0 && ::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
                               static_cast<ssize_t>(bytes.size());
    }
    // What arrives within waitMs; closed tells whether the service ended the connection.
    QByteArray receive(int waitMs, bool* closed = nullptr) const {
        QByteArray got;
        if (closed)
            *closed = false;
        pollfd p{fd_, POLLIN, 0};
        while (fd_ >= 0 && ::poll(&p, 1, waitMs) > 0) {
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                break;
            }
            got.append(buffer, n);
            waitMs = 200; // the rest of what was sent together
        }
        return got;
    }

private:
    int fd_ = -1;
};

} // namespace

class TestServiceConnections : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idleAndDrippingClients();
    void headerDeadline();
    void connectionsPerAddress();
    void slowBodiesAreCut_data();
    void slowBodiesAreCut();
    void fullTableAdmitsNewClient();
    void pipelinedRequests();
};

void TestServiceConnections::idleAndDrippingClients() {
    // Many connections that send nothing, or headers one byte at a time, cost the service no worker: a
    // request beside them is answered at once.
    TestService service;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<RawConnection>(service.port()));
        QVERIFY(idle.back()->connected());
    }
    std::vector<std::unique_ptr<RawConnection>> dripping;
    for (int i = 0; i < 16; ++i) {
        dripping.push_back(std::make_unique<RawConnection>(service.port()));
        QVERIFY(dripping.back()->send("GET /check.txt HTTP/1.1\r\nHo"));
    }
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(5, 0);
    for (int i = 0; i < 20; ++i) {
        const auto reply = client.Get("/check.txt");
        QVERIFY(reply);
        QCOMPARE(reply->body, std::string("OK"));
    }
}

void TestServiceConnections::headerDeadline() {
    // Headers that drip in one byte at a time are cut off once their deadline has passed.
    TestService service(true, [](ServiceConfig& config) { config.requestDeadlineSec = 1; });
    RawConnection drip(service.port());
    QVERIFY(drip.connected());
    const QByteArray request = "GET /check.txt HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: aaaaaaaaaaaaaaaaaaaaaaaaaaaa";
    bool closed = false;
    for (qsizetype i = 0; i < request.size() && !closed; ++i) {
        if (!drip.send(request.mid(i, 1)))
            closed = true;
        else
            drip.receive(300, &closed);
    }
    QVERIFY(closed);
    // A prompt client is served as before.
    QCOMPARE(service.get("/check.txt").body, QStringLiteral("OK"));
}

void TestServiceConnections::connectionsPerAddress() {
    TestService service(true, [](ServiceConfig& config) { config.connectionsPerAddress = 4; });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawConnection>(service.port()));
        QVERIFY(held.back()->send("GET /check.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        QVERIFY(held.back()->receive(10000).endsWith("OK"));
    }
    // One more from the same address is closed without an answer.
    RawConnection extra(service.port());
    extra.send("GET /check.txt HTTP/1.1\r\nHost: x\r\n\r\n");
    bool closed = false;
    QVERIFY(!extra.receive(10000, &closed).contains("OK"));
    QVERIFY(closed);
    // Once one is gone, there is room again.
    held.pop_back();
    // The event loop frees a closed connection's place on its next round: ask at a gentle pace.
    QString answer;
    for (int i = 0; i < 80 && answer.isEmpty(); ++i) {
        QTest::qWait(250);
        answer = service.get("/check.txt").body;
    }
    QCOMPARE(answer, QStringLiteral("OK"));
}

void TestServiceConnections::slowBodiesAreCut_data() {
    QTest::addColumn<int>("deadlineSec");
    QTest::addColumn<int>("chunkBytes"); // sent every 200 ms
    // A byte at a time is cut for its rate long before the deadline; a steady body too long for the deadline
    // is cut at it.
    QTest::newRow("dripping body") << 60 << 1;
    QTest::newRow("body beyond the deadline") << 2 << 1000;
}

void TestServiceConnections::slowBodiesAreCut() {
    QFETCH(int, deadlineSec);
    QFETCH(int, chunkBytes);
    TestService service(true, [&](ServiceConfig& config) { config.requestDeadlineSec = deadlineSec; });
    RawConnection slow(service.port());
    QVERIFY(slow.send("POST /User/login.aspx HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                      "Content-Length: 60000\r\n\r\n"));
    // Ten seconds of body at most: far beyond both limits, far short of the whole body.
    bool closed = false;
    for (int i = 0; i < 50 && !closed; ++i) {
        if (!slow.send(QByteArray(chunkBytes, 'a')))
            closed = true;
        else
            slow.receive(200, &closed);
    }
    QVERIFY(closed);
    QCOMPARE(service.get("/check.txt").body, QStringLiteral("OK"));
}

void TestServiceConnections::fullTableAdmitsNewClient() {
    // With every place taken by kept-alive connections that say nothing more, a new client is still served:
    // the connection idle longest makes way for it.
    TestService service(true, [](ServiceConfig& config) { config.connections = 6; });
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 6; ++i) {
        held.push_back(std::make_unique<RawConnection>(service.port()));
        QVERIFY(held.back()->send("GET /check.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
        QVERIFY(held.back()->receive(10000).endsWith("OK"));
    }
    httplib::Client client("127.0.0.1", service.port());
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(5, 0);
    const auto reply = client.Get("/check.txt");
    QVERIFY(reply);
    QCOMPARE(reply->body, std::string("OK"));
    bool closed = false;
    held.front()->receive(5000, &closed);
    QVERIFY(closed);
}

void TestServiceConnections::pipelinedRequests() {
    // Requests sent together on one connection are each answered, in their order.
    TestService service;
    RawConnection connection(service.port());
    QVERIFY(connection.send("GET /check.txt HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /http.aspx?action=loginIn HTTP/1.1\r\nHost: x\r\n\r\n"
                            "GET /check.txt HTTP/1.1\r\nHost: x\r\n\r\n"));
    QByteArray answers;
    for (int i = 0; i < 50 && answers.count("HTTP/1.1 200") < 3; ++i)
        answers += connection.receive(1000);
    QCOMPARE(answers.count("HTTP/1.1 200"), 3);
    const qsizetype first = answers.indexOf("\r\n\r\nOK");
    const qsizetype second = answers.indexOf("\r\n\r\nparameter_error");
    const qsizetype third = answers.lastIndexOf("\r\n\r\nOK");
    QVERIFY(first >= 0 && first < second && second < third);
}

QTEST_GUILESS_MAIN(TestServiceConnections)
#include "tst_serviceconnections.moc"
