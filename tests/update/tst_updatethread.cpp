// The version check against a scripted client.aspx: answer shapes, failures and their reasons, the updater's version,
// and its cycles and request limit on the program's clock.
#include "gethttp.h"
#include "global.h"
#include "httpget.h"
#include "recordingplatform.h"
#include "scriptedserver.h"
#include "timing.h"
#include "updatethread.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each test builds a TUpdateThread against a ScriptedServer and moves the program's clock through
// the RecordingPlatform, so cycle and request-limit times pass without real waiting; only the
// server's replies take real time.
class TestUpdateThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void failures_data();
    void failures();
    void secureServiceOffersSecurePackagesOnly();
    void updaterVersionInTheAddress();
    void oneCheckEveryCycle();
    void aHungCheckIsGivenUpAndTheNextFollows();
    void deletingStopsACheckUnderWay();

private:
    void startCheck();
    // The check's answers, once count of them have come.
    [[nodiscard]] bool waitForChecks(int count);
    // The TVersionAnswer carried by the latest Checked signal; callers make sure at least one has
    // come before reading it.
    TVersionAnswer last() const { return checked->last().at(0).value<TVersionAnswer>(); }
    // A check is under way: the clock starts it as it fires, and its request lives until its end is handled.
    bool checking() const { return check->Checking(); }

    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    // A QPointer, so it reads as null once the thread object is deleted, which
    // deletingStopsACheckUnderWay checks.
    QPointer<TUpdateThread> check;
    // Records each Checked emission; it is made anew for every check object.
    std::unique_ptr<QSignalSpy> checked;
};

// Every test starts with a fresh clock, server and empty temporary folder made the program's
// folder, so an updater copied there by one test is not seen by the next.
void TestUpdateThread::init() {
    platform = std::make_unique<RecordingPlatform>();
    server = std::make_unique<ScriptedServer>();
    dir = std::make_unique<QTemporaryDir>();
    SetAppDir(dir->path());
}

// The spy goes before the object it watches, and the check is deleted while the server still
// exists; the program folder and CA file are reset before the platform goes last.
void TestUpdateThread::cleanup() {
    checked.reset();
    delete check; // stops a check under way
    server.reset();
    SetAppDir(QString());
    SetCaFile(QString());
    platform.reset();
}

// The spy is attached before start(), so even an answer that comes at once is recorded; the
// version and the third argument show up as v= and t= in the request.
void TestUpdateThread::startCheck() {
    check = new TUpdateThread(server->baseUrl(), QStringLiteral("1.183"), QStringLiteral("0"));
    checked = std::make_unique<QSignalSpy>(check.data(), &TUpdateThread::Checked);
    check->start();
}

// Waits up to 30 s of real time, then returns true only for exactly count answers: after three
// answers, waitForChecks(2) fails, so an answer told twice is caught. Deferred deletions run
// first, so the caller's later checking() sees the ended request gone.
bool TestUpdateThread::waitForChecks(int count) {
    const bool came = QTest::qWaitFor([&] { return checked->size() >= count; }, 30000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the ended request is gone
    return came && checked->size() == count;
}

// Shapes of the service's reply: backquote-separated fields, the down package first, the updater
// package second, an optional version third; offered says whether any information comes at all.
void TestUpdateThread::answers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("offered");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("up");
    QTest::addColumn<QString>("version");
    const QString p = QStringLiteral("http://k.example/download/1.184/player.zip");
    const QString u = QStringLiteral("http://k.example/download/1.184/up.zip");
    QTest::newRow("empty") << QByteArray() << false << QString() << QString() << QString();
    QTest::newRow("blanks and line breaks") << QByteArray(" \r\n\t ") << false << QString() << QString() << QString();
    // Without a backquote nothing is offered, even when the body is a full address.
    QTest::newRow("one address") << p.toUtf8() << false << QString() << QString() << QString();
    // The trailing CR LF does not end up in the second address.
    QTest::newRow("two addresses and a line break") << (p + "`" + u + "\r\n").toUtf8() << true << p << u << QString();
    // A field that is not an address becomes an empty string while the other field is kept.
    QTest::newRow("first field a word") << ("none`" + u).toUtf8() << true << QString() << u << QString();
    QTest::newRow("second field a word") << (p + "`none").toUtf8() << true << p << QString() << QString();
    QTest::newRow("leading backquote") << ("`" + u).toUtf8() << true << QString() << u << QString();
    // Upper-case schemes are not taken as addresses, yet the answer still counts as an offer, with
    // both fields empty.
    QTest::newRow("capital scheme") << QByteArray("HTTP://k.example/p.zip`HTTP://k.example/u.zip") << true << QString()
                                    << QString() << QString();
    // Only a version is taken as the third field; an address there leaves Version empty.
    QTest::newRow("a third field that is no version")
        << (p + "`" + u + "`http://k.example/x").toUtf8() << true << p << u << QString();
    QTest::newRow("the release's version") << (p + "`none`1.184").toUtf8() << true << p << QString() << "1.184";
    QTest::newRow("https addresses") << QByteArray("https://k.example/p.zip`https://k.example/u.zip") << true
                                     << "https://k.example/p.zip"
                                     << "https://k.example/u.zip" << QString();
}

// Every shape is a successful exchange with failure None; the fields are compared only when an
// offer came.
void TestUpdateThread::answers() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, offered);
    QFETCH(QString, down);
    QFETCH(QString, up);
    QFETCH(QString, version);
    server->script("/client.aspx", answer);
    startCheck();
    QVERIFY(waitForChecks(1));
    QCOMPARE(last().failure, THttpFailure::None);
    QCOMPARE(last().info.has_value(), offered);
    if (offered) {
        QCOMPARE(last().info->DownUrl, down);
        QCOMPARE(last().info->UpUrl, up);
        QCOMPARE(last().info->Version, version);
    }
}

// status is the HTTP status the failure came with, or 0 when no reply came; a portal's HTML page
// comes with 200 yet is Unrecognised.
void TestUpdateThread::failures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure"); // a THttpFailure
    QTest::addColumn<long>("status");
    QTest::newRow("no service at the address") << "refused" << int(THttpFailure::CannotConnect) << 0L;
    QTest::newRow("an error status") << "500" << int(THttpFailure::HttpStatus) << 500L;
    QTest::newRow("not found") << "404" << int(THttpFailure::HttpStatus) << 404L;
    QTest::newRow("a portal's page") << "html" << int(THttpFailure::Unrecognised) << 200L;
    QTest::newRow("a certificate of an unknown authority") << "certificate" << int(THttpFailure::Certificate) << 0L;
    QTest::newRow("no answer within the limit") << "silent" << int(THttpFailure::TimedOut) << 0L;
}

// Each failure says why, offers nothing, and the next check follows a cycle later.
void TestUpdateThread::failures() {
    QFETCH(QString, kind);
    QFETCH(int, failure);
    QFETCH(long, status);
    // A valid offer, so any failure here comes only from how it is delivered.
    const QByteArray offer = "http://k.example/p.zip`none";
    std::unique_ptr<TestCa> ca;
    // startCheck reads server->baseUrl(), so with the server gone the check is built here from the
    // saved address.
    if (kind == "refused") {
        const QString gone = server->baseUrl();
        server.reset(); // its port is free again: nothing listens there
        check = new TUpdateThread(gone, QStringLiteral("1.183"), QStringLiteral("0"));
        checked = std::make_unique<QSignalSpy>(check.data(), &TUpdateThread::Checked);
        check->start();
    } else {
        // A TLS server whose certificate comes from a test CA that, unlike in
        // secureServiceOffersSecurePackagesOnly, is never given to SetCaFile.
        if (kind == "certificate") {
            ca = std::make_unique<TestCa>();
            QVERIFY(ca->valid());
            server = std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca->certFile(), ca->keyFile()});
        }
        // The same offer body, sent with a 500 or 404 status.
        if (kind == "500" || kind == "404")
            server->script("/client.aspx", offer, "text/plain", kind.toInt());
        else if (kind == "html")
            server->script("/client.aspx", "<html><body>" + offer + "</body></html>", "text/html");
        else
            server->script("/client.aspx", offer);
        // The held request stays unanswered until release().
        if (kind == "silent")
            server->hold("/client.aspx");
        startCheck();
    }
    // Once the request has reached the server, the clock goes to one ms short of the request limit
    // with no answer yet; the last ms brings TimedOut, so the limit is counted on the program's
    // clock.
    if (kind == "silent") {
        QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 1, 30000);
        platform->advance(Timing().requestLimitMs - 1);
        QCOMPARE(checked->size(), 0);
        platform->advance(1);
    }
    QVERIFY(waitForChecks(1));
    QCOMPARE(int(last().failure), failure);
    QCOMPARE(last().status, status);
    QVERIFY(!last().info);
    // In the refused case there is no server; otherwise a held answer is let go.
    if (server)
        server->release();
    // A full cycle later a new check is under way, whatever the failure was.
    platform->advance(check->SleepMs);
    QVERIFY(checking());
}

void TestUpdateThread::secureServiceOffersSecurePackagesOnly() {
    // Asked over https, the service's answer cannot send the client to fetch a package in the clear.
    const TestCa ca;
    QVERIFY(ca.valid());
    server = std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
    // Here the CA is given, so the TLS exchange succeeds and only the package addresses are
    // judged.
    SetCaFile(ca.caFile());
    server->script("/client.aspx", "http://k.example/player.zip`https://k.example/up.zip");
    startCheck();
    QVERIFY(waitForChecks(1));
    QVERIFY(last().info);
    QCOMPARE(last().info->DownUrl, QString());
    QCOMPARE(last().info->UpUrl, QStringLiteral("https://k.example/up.zip"));
}

// With no updater beside the client, u= is empty.
void TestUpdateThread::updaterVersionInTheAddress() {
    server->script("/client.aspx", "");
    startCheck();
    QVERIFY(waitForChecks(1));
    QCOMPARE(server->requests()[0].target, QByteArray("/client.aspx?v=1.183&t=0&u="));

    // The updater program beside the client tells its own version.
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PROGRAM), dir->filePath("update")));
    // Only the next check, a cycle later, carries the copied updater's version.
    platform->advance(check->SleepMs);
    QVERIFY(waitForChecks(2));
    QCOMPARE(server->requests().last().target, QByteArray("/client.aspx?v=1.183&t=0&u=1.1.0.0"));
}

// The next check follows two minutes on the clock after the last answer, not sooner; each answer is told once.
void TestUpdateThread::oneCheckEveryCycle() {
    server->script("/client.aspx", "http://k.example/p.zip`none");
    startCheck();
    // The cycle is 120000 ms, the two minutes of the test's description.
    QCOMPARE(check->SleepMs, 120000);
    for (int cycle = 1; cycle <= 3; ++cycle) {
        QVERIFY(waitForChecks(cycle));
        QVERIFY(last().info);
        QCOMPARE(last().info->DownUrl, QStringLiteral("http://k.example/p.zip"));
        QCOMPARE(server->answered("/client.aspx"), cycle);
        // At 119999 ms after the answer no check runs; the last ms starts the next one.
        platform->advance(check->SleepMs - 1);
        QVERIFY(!checking());
        platform->advance(1);
        QVERIFY(checking());
    }
}

void TestUpdateThread::aHungCheckIsGivenUpAndTheNextFollows() {
    server->script("/client.aspx", "http://k.example/p.zip`none");
    server->hold("/client.aspx");
    startCheck();
    QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 1, 30000);
    // Exactly the limit here, where failures first showed that the limit minus one ms gives no
    // answer.
    platform->advance(Timing().requestLimitMs);
    QVERIFY(waitForChecks(1));
    QCOMPARE(last().failure, THttpFailure::TimedOut);
    // The held answer is now sent towards the given-up request.
    server->release();
    // The given-up answer, should it still come, is not told.
    platform->advance(check->SleepMs);
    // Exactly two answers: the late reply added no third, and the second check made the server's
    // second request.
    QVERIFY(waitForChecks(2));
    QCOMPARE(last().failure, THttpFailure::None);
    QVERIFY(last().info);
    QCOMPARE(server->requests().size(), 2);
}

void TestUpdateThread::deletingStopsACheckUnderWay() {
    server->script("/client.aspx", "http://k.example/p.zip`none");
    server->hold("/client.aspx");
    startCheck();
    QTRY_COMPARE_WITH_TIMEOUT(server->requests().size(), 1, 30000);
    // The spy goes first, before the object it watches.
    checked.reset();
    delete check; // the request gives up: nothing waits for the held answer
    QVERIFY(!check);
    server->release();
    // A full 120000 ms cycle passes on the clock, yet no further request reaches the server.
    platform->advance(120000);
    QCOMPARE(server->requests().size(), 1);
}

// Qt Test's main without a GUI application; the .moc include supplies the class's meta-object for
// its slots.
QTEST_GUILESS_MAIN(TestUpdateThread)
#include "tst_updatethread.moc"
