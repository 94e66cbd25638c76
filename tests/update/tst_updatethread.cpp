// The version check against a scripted client.aspx: answer shapes, the updater's version, cycles and stopping.
#include "global.h"
#include "httpget.h"
#include "scriptedserver.h"
#include "updatemessages.h"
#include "updatethread.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Takes WM_UPDATE_INFO as the main window does: reads the record while the check waits.
class InfoLog final : public QObject {
public:
    QList<TGetUpInfo> infos;

protected:
    bool event(QEvent* event) override {
        if (event->type() != WM_UPDATE_INFO)
            return QObject::event(event);
        infos.append(*static_cast<TUpdateInfoEvent*>(event)->info);
        return true;
    }
};

} // namespace

class TestUpdateThread : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void answers_data();
    void answers();
    void secureServiceOffersSecurePackagesOnly();
    void updaterVersionInTheAddress();
    void oneMessageEveryCycle();
    void stopEndsAtOnce();
    void hungServiceIsGivenUp();

private:
    TUpdateThread* startCheck(int sleepMs = 60000, int limitMs = 30000);

    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<InfoLog> log;
    QPointer<TUpdateThread> check;
};

void TestUpdateThread::init() {
    server = std::make_unique<ScriptedServer>();
    dir = std::make_unique<QTemporaryDir>();
    SetAppDir(dir->path());
    log = std::make_unique<InfoLog>();
}

void TestUpdateThread::cleanup() {
    delete check; // stops and waits
    SetAppDir(QString());
}

TUpdateThread* TestUpdateThread::startCheck(int sleepMs, int limitMs) {
    check = new TUpdateThread(log.get(), server->baseUrl(), QStringLiteral("1.183"), QStringLiteral("0"));
    check->SleepMs = sleepMs;
    check->RequestLimitMs = limitMs;
    check->start();
    return check;
}

void TestUpdateThread::answers_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("down");
    QTest::addColumn<QString>("up");
    const QString p = QStringLiteral("http://k.example/download/1.184/player.zip");
    const QString u = QStringLiteral("http://k.example/download/1.184/up.zip");
    QTest::newRow("empty") << QByteArray() << false << QString() << QString();
    QTest::newRow("blanks and line breaks") << QByteArray(" \r\n\t ") << false << QString() << QString();
    QTest::newRow("one address") << p.toUtf8() << false << QString() << QString();
    QTest::newRow("two addresses and a line break") << (p + "`" + u + "\r\n").toUtf8() << true << p << u;
    QTest::newRow("first field a word") << ("none`" + u).toUtf8() << true << QString() << u;
    QTest::newRow("second field a word") << (p + "`none").toUtf8() << true << p << QString();
    QTest::newRow("leading backquote") << ("`" + u).toUtf8() << true << QString() << u;
    QTest::newRow("capital scheme") << QByteArray("HTTP://k.example/p.zip`HTTP://k.example/u.zip") << true << QString()
                                    << QString();
    QTest::newRow("a third field is ignored") << (p + "`" + u + "`http://k.example/x").toUtf8() << true << p << u;
    QTest::newRow("https addresses") << QByteArray("https://k.example/p.zip`https://k.example/u.zip") << true
                                     << "https://k.example/p.zip"
                                     << "https://k.example/u.zip";
}

void TestUpdateThread::answers() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, sent);
    QFETCH(QString, down);
    QFETCH(QString, up);
    server->script("/client.aspx", answer);
    startCheck();
    QTRY_COMPARE_WITH_TIMEOUT(server->answered("/client.aspx"), 1, 30000);
    if (sent) {
        QTRY_COMPARE_WITH_TIMEOUT(log->infos.size(), 1, 30000);
        QCOMPARE(log->infos[0].DownUrl, down);
        QCOMPARE(log->infos[0].UpUrl, up);
    } else {
        // The check would deliver right after the answer; give it the chance, then make sure nothing came.
        QTest::qWait(300);
        QCOMPARE(log->infos.size(), 0);
    }
}

void TestUpdateThread::secureServiceOffersSecurePackagesOnly() {
    // Asked over https, the service's answer cannot send the client to fetch a package in the clear.
    const TestCa ca;
    QVERIFY(ca.valid());
    server = std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
    SetCaFile(ca.caFile());
    server->script("/client.aspx", "http://k.example/player.zip`https://k.example/up.zip");
    startCheck();
    QTRY_COMPARE_WITH_TIMEOUT(log->infos.size(), 1, 30000);
    SetCaFile(QString());
    QCOMPARE(log->infos[0].DownUrl, QString());
    QCOMPARE(log->infos[0].UpUrl, QStringLiteral("https://k.example/up.zip"));
}

void TestUpdateThread::updaterVersionInTheAddress() {
    server->script("/client.aspx", "");
    startCheck(10);
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().size() >= 1, 30000);
    QCOMPARE(server->requests()[0].target, QByteArray("/client.aspx?v=1.183&t=0&u="));

    // The updater program beside the client tells its own version.
    QVERIFY(QFile::copy(QStringLiteral(UPDATER_PROGRAM), dir->filePath("update")));
    const int seen = server->requests().size();
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().size() > seen + 1, 30000);
    QCOMPARE(server->requests().last().target, QByteArray("/client.aspx?v=1.183&t=0&u=1.1.0.0"));
}

void TestUpdateThread::oneMessageEveryCycle() {
    server->script("/client.aspx", "http://k.example/p.zip`none");
    startCheck(50);
    QTRY_VERIFY_WITH_TIMEOUT(log->infos.size() >= 3, 30000);
    check->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!check, 30000); // ended and freed itself
    // A stop may cut the last check short, never deliver one twice.
    QVERIFY(log->infos.size() <= server->answered("/client.aspx"));
}

void TestUpdateThread::stopEndsAtOnce() {
    server->script("/client.aspx", "");
    startCheck(); // a minute between checks
    QTRY_COMPARE_WITH_TIMEOUT(server->answered("/client.aspx"), 1, 30000);
    QTest::qWait(100);
    check->Stop();
    QTRY_VERIFY_WITH_TIMEOUT(!check, 10000); // the sleep does not hold it
    QCOMPARE(server->requests().size(), 1);
}

void TestUpdateThread::hungServiceIsGivenUp() {
    server->script("/client.aspx", "http://k.example/p.zip`none");
    server->hold("/client.aspx");
    startCheck(10, 500);
    // The held request is given up; the next cycle asks again.
    QTRY_VERIFY_WITH_TIMEOUT(server->requests().size() >= 2, 30000);
    QCOMPARE(log->infos.size(), 0);
    server->release();
}

QTEST_GUILESS_MAIN(TestUpdateThread)
#include "tst_updatethread.moc"
