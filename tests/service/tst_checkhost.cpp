#include "checkhost.h"
#include "httpget.h"
#include "scriptedserver.h"
#include "sessionscope.h"

#include <QSignalSpy>
#include <QTest>

class TestCheckHost : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void browserLikeRequest();
    void redirectIsNotFollowed();
    void secureHosts_data();
    void secureHosts();
    void secureHostNeverAskedInPlain();
    void neverBackToPlain_data();
    void neverBackToPlain();

private:
    QString probe(const QString& hosts, bool* certificateRejected = nullptr, const TTiming& limits = FastTiming());
};

// Limits a TLS handshake meets on a loaded machine: only dead hosts would wait for them.
TTiming handshakeTiming() {
    TTiming t = FastTiming();
    t.probeConnectMs = 20000;
    t.probeTotalMs = 30000;
    return t;
}

QString TestCheckHost::probe(const QString& hosts, bool* certificateRejected, const TTiming& limits) {
    const TTimingScope timing(limits);
    TCheckHost checker(hosts);
    QSignalSpy ended(&checker, &QThread::finished);
    checker.start();
    // Two dead hosts at most, each given up after its connect or total limit.
    if (!ended.wait(40000))
        return QStringLiteral("<still probing>");
    if (certificateRejected)
        *certificateRejected = checker.CertificateRejected;
    return checker.UseHost;
}

void TestCheckHost::choice_data() {
    // Each host of the list is one of: ok (answers "OK"), a scripted check text ("text:..."), a status
    // ("status:404:OK"), refused, blackhole (never accepts), silent (accepts, never answers).
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("chosen"); // index in hosts
    QTest::newRow("first OK wins") << QStringList{"ok", "ok", "ok"} << 0;
    QTest::newRow("second wins, first refuses") << QStringList{"refused", "ok", "ok"} << 1;
    QTest::newRow("second wins, first never accepts") << QStringList{"blackhole", "ok", "ok"} << 1;
    QTest::newRow("second wins, first silent") << QStringList{"silent", "ok", "ok"} << 1;
    QTest::newRow("OK and more lines") << QStringList{"text:OK\r\nsecond line\r\n", "ok"} << 0;
    QTest::newRow("OK with LF") << QStringList{"text:OK\n", "ok"} << 0;
    QTest::newRow("'OK ' rejected") << QStringList{"text:OK ", "ok"} << 1;
    QTest::newRow("'ok' rejected") << QStringList{"text:ok", "ok"} << 1;
    QTest::newRow("empty rejected") << QStringList{"text:", "ok"} << 1;
    QTest::newRow("OK with 404 accepted") << QStringList{"status:404:OK", "ok"} << 0;
    QTest::newRow("none: the last one") << QStringList{"refused", "text:no", "status:500:fail"} << 2;
}

void TestCheckHost::choice() {
    QFETCH(QStringList, hosts);
    QFETCH(int, chosen);
    std::vector<std::unique_ptr<ScriptedServer>> servers;
    std::vector<std::unique_ptr<BlackHole>> holes;
    QStringList names;
    for (const QString& kind : hosts) {
        if (kind == QLatin1String("refused")) {
            names.append(RefusingHost());
            servers.emplace_back();
            continue;
        }
        if (kind == QLatin1String("blackhole")) {
            holes.push_back(std::make_unique<BlackHole>());
            names.append(holes.back()->host());
            servers.emplace_back();
            continue;
        }
        auto server = std::make_unique<ScriptedServer>();
        const QString check = QStringLiteral("/check.txt");
        if (kind == QLatin1String("ok"))
            server->script(check, "OK");
        else if (kind.startsWith(QLatin1String("text:")))
            server->script(check, kind.mid(5).toUtf8());
        else if (kind.startsWith(QLatin1String("status:")))
            server->script(check, kind.section(u':', 2).toUtf8(), "text/plain", kind.section(u':', 1, 1).toInt());
        else if (kind == QLatin1String("silent"))
            server->hold(check);
        names.append(server->host());
        servers.push_back(std::move(server));
    }
    QCOMPARE(probe(names.join(u'|')), names[chosen]);
    // Strictly one after another, stopping at the first good one.
    for (int i = 0; i < int(servers.size()); ++i) {
        if (servers[i])
            QCOMPARE(servers[i]->requestsOf(QStringLiteral("/check.txt")).size(), i <= chosen ? 1 : 0);
    }
    for (auto& server : servers) {
        if (server)
            server->release();
    }
}

void TestCheckHost::browserLikeRequest() {
    ScriptedServer server;
    server.script(QStringLiteral("/check.txt"), "OK");
    QCOMPARE(probe(QStringLiteral(" %1 | other.invalid ").arg(server.host())), server.host());
    const auto sent = server.requestsOf(QStringLiteral("/check.txt"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].version, QByteArray("HTTP/1.0"));
    QCOMPARE(sent[0].userAgent, QByteArray("Mozilla/5.0 (Windows NT 6.1; rv:2.0) Gecko/20100101 Firefox/4.0"));
}

void TestCheckHost::redirectIsNotFollowed() {
    // A redirecting host is judged by the body of the redirect itself.
    ScriptedServer target;
    target.script(QStringLiteral("/check.txt"), "OK");
    ScriptedServer redirecting;
    redirecting.redirect(QStringLiteral("/check.txt"), target.baseUrl() + QStringLiteral("check.txt"));
    QStringList lines;
    QVERIFY(HttpGetLines(redirecting.baseUrl() + QStringLiteral("check.txt"), lines));
    QCOMPARE(lines, QStringList{QStringLiteral("moved")});
    QCOMPARE(probe(redirecting.host() + u'|' + RefusingHost()), RefusingHost());
    QCOMPARE(target.requests().size(), 0);
}

void TestCheckHost::secureHosts_data() {
    QTest::addColumn<bool>("selfSigned"); // else signed by the test's authority
    QTest::addColumn<bool>("withCaFile");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("our authority, named in cafile") << false << true << true;
    QTest::newRow("our authority, not named") << false << false << false;
    QTest::newRow("self-signed, with cafile of another") << true << true << false;
}

void TestCheckHost::secureHosts() {
    // An https host is checked against the system's authorities and the one of cafile; one that fails the check
    // fails as a host, saying why.
    QFETCH(bool, selfSigned);
    QFETCH(bool, withCaFile);
    QFETCH(bool, accepted);
    const TestCa ca;
    QVERIFY(ca.valid());
    ScriptedServer server(selfSigned ? ScriptedServer::Tls{ca.selfSignedCertFile(), ca.selfSignedKeyFile()}
                                     : ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
    server.script(QStringLiteral("/check.txt"), "OK");
    ScriptedServer plain;
    plain.script(QStringLiteral("/check.txt"), "OK");
    SetCaFile(withCaFile ? ca.caFile() : QString());
    bool rejected = false;
    const QString chosen = probe(server.host() + u'|' + plain.host(), &rejected, handshakeTiming());
    SetCaFile(QString());
    QVERIFY(server.host().startsWith(QLatin1String("https://")));
    // A rejected https host is not left for the plain one after it: the probe stays with it and says why.
    QCOMPARE(chosen, server.host());
    QCOMPARE(rejected, !accepted);
    QCOMPARE(server.requestsOf(QStringLiteral("/check.txt")).size(), accepted ? 1 : 0);
    QVERIFY(plain.requests().isEmpty());
}

void TestCheckHost::neverBackToPlain_data() {
    // Each host: "good" (https, our authority), "badcert" (https, self-signed), "refused" (https, nobody
    // listening), "plain" (http, answers OK), "plain-bad" (http, answers no).
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QList<int>>("asked"); // the hosts that got a request
    QTest::newRow("bad certificate, then plain") << QStringList{"badcert", "plain"} << 0 << QList<int>{};
    QTest::newRow("https refused, then plain") << QStringList{"refused", "plain"} << 0 << QList<int>{};
    QTest::newRow("bad certificate, plain, good") << QStringList{"badcert", "plain", "good"} << 2 << QList<int>{2};
    QTest::newRow("plain failing, then https") << QStringList{"plain-bad", "good"} << 1 << QList<int>{0, 1};
    QTest::newRow("plain first wins") << QStringList{"plain", "good"} << 0 << QList<int>{0};
}

void TestCheckHost::neverBackToPlain() {
    // Once an https host is in the way, a failure never leads to a host in clear text.
    QFETCH(QStringList, hosts);
    QFETCH(int, chosen);
    QFETCH(QList<int>, asked);
    const TestCa ca;
    QVERIFY(ca.valid());
    std::vector<std::unique_ptr<ScriptedServer>> servers;
    QStringList names;
    for (const QString& kind : hosts) {
        if (kind == QLatin1String("refused")) {
            names.append(QStringLiteral("https://") + RefusingHost());
            servers.emplace_back();
            continue;
        }
        std::unique_ptr<ScriptedServer> server;
        if (kind == QLatin1String("good"))
            server = std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
        else if (kind == QLatin1String("badcert"))
            server =
                std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca.selfSignedCertFile(), ca.selfSignedKeyFile()});
        else
            server = std::make_unique<ScriptedServer>();
        server->script(QStringLiteral("/check.txt"), kind == QLatin1String("plain-bad") ? "no" : "OK");
        names.append(server->host());
        servers.push_back(std::move(server));
    }
    SetCaFile(ca.caFile());
    const QString used = probe(names.join(u'|'), nullptr, handshakeTiming());
    SetCaFile(QString());
    QCOMPARE(used, names[chosen]);
    for (int i = 0; i < int(servers.size()); ++i) {
        if (servers[i])
            QCOMPARE(servers[i]->requests().size(), asked.contains(i) ? 1 : 0);
    }
}

void TestCheckHost::secureHostNeverAskedInPlain() {
    // "https://" at a host that speaks plain http: no request goes out in the clear.
    ScriptedServer plain;
    plain.script(QStringLiteral("/check.txt"), "OK");
    const QString secure = QStringLiteral("https://127.0.0.1:%1").arg(plain.port());
    QCOMPARE(probe(secure, nullptr, handshakeTiming()), secure);
    QVERIFY(plain.requestsOf(QStringLiteral("/check.txt")).isEmpty());
}

QTEST_MAIN(TestCheckHost)
#include "tst_checkhost.moc"
