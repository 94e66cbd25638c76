// The updater program itself, copied into a client's folder: it waits for the client to end, installs
// update.zip all or nothing, and starts the client again in every case.
#include "zipfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUpdater = QStringLiteral(UPDATER_PROGRAM);

// A client that notes each start in started.txt: "old" or "new" by the version it is.
QByteArray fakeClient(const QByteArray& version) {
    return "#!/bin/sh\necho " + version + " >> \"$(dirname \"$0\")/started.txt\"\n";
}

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void installsAndRestarts();
    void waitsForTheClientToEnd();
    void badArchiveLeavesTheOldClientAndRestartsIt_data();
    void badArchiveLeavesTheOldClientAndRestartsIt();
    void withoutUplogTheDefaultClientStarts();

private:
    int runUpdater();

    std::unique_ptr<QTemporaryDir> dir;
    QString folder;
};

void TestUpdater::init() {
    dir = std::make_unique<QTemporaryDir>();
    folder = dir->filePath("client");
    QVERIFY(QDir().mkpath(folder + "/lib"));
    QVERIFY(QFile::copy(kUpdater, folder + "/update"));
    QVERIFY(WriteFile(folder + "/kelo-client", fakeClient("old")));
    QVERIFY(
        QFile::setPermissions(folder + "/kelo-client", QFile::permissions(folder + "/kelo-client") | QFile::ExeOwner));
    QVERIFY(WriteFile(folder + "/lib/plugin.so", "old plug-in"));
    QVERIFY(WriteFile(folder + "/client.cfg", "[config]\nuser=demo\n"));
    QVERIFY(WriteFile(folder + "/uplog.txt", "kelo-client\r\n"));
}

int TestUpdater::runUpdater() {
    QProcess updater;
    updater.start(folder + "/update", {});
    if (!updater.waitForFinished(120000))
        return -1;
    return updater.exitCode();
}

void TestUpdater::installsAndRestarts() {
    QVERIFY(WriteZip(folder + "/update.zip",
                     {{"kelo-client", fakeClient("new"), 0755}, {"lib/", {}}, {"lib/plugin.so", "new plug-in"}}));
    QCOMPARE(runUpdater(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("new\n"), 30000);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
    QCOMPARE(ReadFile(folder + "/client.cfg"), QByteArray("[config]\nuser=demo\n"));
    QVERIFY(!QFile::exists(folder + "/update.zip"));
    QVERIFY(!QFile::exists(folder + "/uplog.txt"));
    QVERIFY(ReadFile(folder + "/update.log").contains("update.zip installed"));
}

void TestUpdater::waitsForTheClientToEnd() {
    // The client still runs for a moment after the hand-over: nothing is replaced under it.
    QVERIFY(QFile::remove(folder + "/kelo-client"));
    QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), folder + "/kelo-client"));
    QProcess client;
    client.start(folder + "/kelo-client", {"2"});
    QVERIFY(client.waitForStarted());
    QVERIFY(WriteZip(folder + "/update.zip", {{"lib/plugin.so", "new plug-in"}}));
    QProcess updater;
    updater.start(folder + "/update", {});
    QVERIFY(updater.waitForStarted());
    QTest::qWait(500);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("old plug-in"));
    QVERIFY(client.waitForFinished(30000));
    QVERIFY(updater.waitForFinished(60000));
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
}

void TestUpdater::badArchiveLeavesTheOldClientAndRestartsIt_data() {
    QTest::addColumn<QByteArray>("package");
    QTest::newRow("an entry outside the folder")
        << ZipBytes({{"kelo-client", fakeClient("new"), 0755}, {"../outside", "escaped"}});
    QByteArray truncated =
        ZipBytes({{"kelo-client", fakeClient("new"), 0755}, {"lib/plugin.so", QByteArray(9000, 'n')}});
    truncated.chop(truncated.size() / 3);
    QTest::newRow("a damaged archive") << truncated;
    QTest::newRow("not an archive") << QByteArray("<html>not found</html>");
}

void TestUpdater::badArchiveLeavesTheOldClientAndRestartsIt() {
    QFETCH(QByteArray, package);
    QVERIFY(WriteFile(folder + "/update.zip", package));
    QCOMPARE(runUpdater(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("old plug-in"));
    QVERIFY(!QFile::exists(dir->filePath("outside")));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"client.cfg", "kelo-client", "lib", "started.txt", "update", "update.log", "update.zip"}));
    QVERIFY(ReadFile(folder + "/update.log").contains("not installed"));
}

void TestUpdater::withoutUplogTheDefaultClientStarts() {
    QVERIFY(QFile::remove(folder + "/uplog.txt"));
    QCOMPARE(runUpdater(), 1); // nothing was installed
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    // A name that leads out of the folder is not started either.
    QVERIFY(QFile::remove(folder + "/started.txt"));
    QVERIFY(WriteFile(folder + "/uplog.txt", "../../bin/sh\r\n"));
    QCOMPARE(runUpdater(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
