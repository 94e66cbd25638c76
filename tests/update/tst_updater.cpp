// The updater program itself, copied into a client's folder: it waits for the client to end, installs
// update.zip all or nothing, and starts the client again in every case.
#include "install.h"
#include "releaseledger.h"
#include "updaterun.h"
#include "zipfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUpdater = QStringLiteral(UPDATER_PROGRAM);
const QString kRecoveringClient = QStringLiteral(RECOVERING_CLIENT);

// An executable file stands at path (never a link, never nothing).
bool isProgram(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

// Whether a process runs a program of the folder, or one that lay there (the client an updater started may still be
// at work).
bool runsFrom(const QString& folder) {
    const QByteArray wanted = QFile::encodeName(QFileInfo(folder).absoluteFilePath()) + '/';
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        char target[4096] = {};
        const QByteArray exe = QFile::encodeName(QStringLiteral("/proc/") + pid + QStringLiteral("/exe"));
        const ssize_t n = ::readlink(exe.constData(), target, sizeof target - 1);
        if (n > 0 && QByteArray(target, n).startsWith(wanted))
            return true;
    }
    return false;
}

// A client that notes each start in started.txt, "old" or "new" by the version it is, and leaves the sign of
// life the updater waits for.
QByteArray fakeClient(const QByteArray& version) {
    return "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho " + version +
           " >> started.txt\n[ -f update.journal ] && touch update.alive\nexit 0\n";
}

// A new client that ends before it shows a window.
const QByteArray kBrokenClient = "#!/bin/sh\nexit 1\n";
// A new client that runs on but never shows a window (stuck at start, waiting on something forever); the old
// one it replaced notes its start as usual.
const QByteArray kHungClient = "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho $$ > hung.pid\nexec sleep 600\n";

// The package of the fault tests: a replaced client and plug-in, a new file beside the plug-in, a new folder.
const QList<ZipEntry> kFullPackage = {{"kelo-client", fakeClient("new"), 0755},
                                      {"lib/", {}},
                                      {"lib/plugin.so", "new plug-in"},
                                      {"lib/extra.so", "new extra"},
                                      {"doc/readme.txt", "new read me"}};

// The files a version consists of, as the folder holds them (the updater's own files and the runs' notes aside).
QMap<QString, QByteArray> versionFiles(const QString& folder) {
    QMap<QString, QByteArray> files = FolderSnapshot(folder);
    for (const char* own : {"update", "update.log", "update.zip", "started.txt", "uplog.txt", "update.releases",
                            "update.release", "client.cfg", "hung.pid"})
        files.remove(own);
    return files;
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
    void aNewClientThatDoesNotStartIsUndone();
    void aNewClientThatHangsIsEndedAndUndone();
    void withoutLibarchiveTheOldClientStarts();
    void stoppedAtAnyStepLeavesOneWholeVersion_data();
    void stoppedAtAnyStepLeavesOneWholeVersion();
    void recoveryAtStartRunsTheProgramInPlace();
    void theUsersFilesAreNeverReplaced();
    void aWriteFailingAtAnyPointLeavesTheOldVersion_data();
    void aWriteFailingAtAnyPointLeavesTheOldVersion();
    void logIsKeptSmall();

private:
    int runUpdater(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(), qint64 fileLimit = 0);
    QMap<QString, QByteArray> expectedFiles(const QString& version);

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

int TestUpdater::runUpdater(const QProcessEnvironment& env, qint64 fileLimit) {
    QProcess updater;
    updater.setProcessEnvironment(env);
    if (fileLimit > 0) {
        updater.setChildProcessModifier([fileLimit] {
            const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    }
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
    client.start(folder + "/kelo-client", {"600"});
    QVERIFY(client.waitForStarted());
    // The process list shows the copy only once exec has happened.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::symLinkTarget(QString("/proc/%1/exe").arg(client.processId())) ==
                                 QFileInfo(folder + "/kelo-client").canonicalFilePath(),
                             30000);
    // The package brings a client that can prove it starts (a copy of sleep cannot).
    QVERIFY(
        WriteZip(folder + "/update.zip", {{"kelo-client", fakeClient("new"), 0755}, {"lib/plugin.so", "new plug-in"}}));
    QProcess updater;
    updater.start(folder + "/update", {});
    QVERIFY(updater.waitForStarted());
    // The updater has begun and waits for the client: it has not touched the folder while the client runs.
    QTRY_VERIFY_WITH_TIMEOUT(ReadFile(folder + "/update.log").contains("updating "), 30000);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("old plug-in"));
    QCOMPARE(updater.state(), QProcess::Running);
    client.kill(); // the client ends
    QVERIFY(client.waitForFinished(30000));
    QVERIFY(updater.waitForFinished(60000));
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
    QVERIFY(!ReadFile(folder + "/update.log").contains("still runs")); // it waited for the end, not for its limit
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
    QVERIFY(WriteFile(folder + "/update.release", "1.184 abc\n"));
    QCOMPARE(runUpdater(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("old plug-in"));
    QVERIFY(!QFile::exists(dir->filePath("outside")));
    // The package that failed is gone with the install; the release is not tried again.
    QCOMPARE(
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList({"client.cfg", "kelo-client", "lib", "started.txt", "update", "update.log", "update.releases"}));
    QVERIFY(ReadFile(folder + "/update.log").contains("not installed"));
    QCOMPARE(ReleaseLedger::Outcome(folder, "1.184 abc"), ReleaseLedger::kFailed);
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

// The version's files as a whole install of it leaves them.
QMap<QString, QByteArray> TestUpdater::expectedFiles(const QString& version) {
    QTemporaryDir other;
    const QString copy = other.filePath("client");
    QDir().mkpath(copy + "/lib");
    WriteFile(copy + "/kelo-client", fakeClient(version.toLatin1()));
    QFile::setPermissions(copy + "/kelo-client", QFile::permissions(copy + "/kelo-client") | QFile::ExeOwner);
    WriteFile(copy + "/lib/plugin.so", "old plug-in");
    if (version == "new") {
        WriteZip(other.filePath("p.zip"), kFullPackage);
        TInstall install(copy);
        install.Lock();
        install.Stage(other.filePath("p.zip"), {});
        install.Swap();
        install.Commit();
    }
    return versionFiles(copy);
}

void TestUpdater::aNewClientThatDoesNotStartIsUndone() {
    QVERIFY(WriteZip(folder + "/update.zip",
                     QList<ZipEntry>{{"kelo-client", kBrokenClient, 0755}, {"lib/plugin.so", "new"}}));
    QVERIFY(WriteFile(folder + "/update.release", "1.184 abc\n"));
    QCOMPARE(runUpdater(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QCOMPARE(versionFiles(folder), expectedFiles("old"));
    QVERIFY(ReadFile(folder + "/update.log").contains("the new client ended before it showed its window"));
    // The client does not try this release again.
    QCOMPARE(ReleaseLedger::Outcome(folder, "1.184 abc"), ReleaseLedger::kFailed);
}

void TestUpdater::aNewClientThatHangsIsEndedAndUndone() {
    QVERIFY(WriteZip(folder + "/update.zip",
                     QList<ZipEntry>{{"kelo-client", kHungClient, 0755}, {"lib/plugin.so", "new"}}));
    QVERIFY(WriteFile(folder + "/update.release", "1.184 abc\n"));
    // In this process, with a proof time of a fraction of a second instead of the program's minute.
    QVERIFY(!RunUpdate(folder, 2000, 300));
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QCOMPARE(versionFiles(folder), expectedFiles("old"));
    QVERIFY(ReadFile(folder + "/update.log").contains("the new client showed no window within 300 ms: it is ended"));
    QCOMPARE(ReleaseLedger::Outcome(folder, "1.184 abc"), ReleaseLedger::kFailed);
    // The silent client does not live on beside the old one.
    bool ok = false;
    const pid_t hung = ReadFile(folder + "/hung.pid").trimmed().toInt(&ok);
    QVERIFY(ok && hung > 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(hung, 0) != 0 && errno == ESRCH, 30000);
}

void TestUpdater::withoutLibarchiveTheOldClientStarts() {
    QTemporaryDir libraries;
    QVERIFY(WriteFile(libraries.filePath("libarchive.so.13"), "not a library"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_LIBRARY_PATH", libraries.path());
    QVERIFY(WriteZip(folder + "/update.zip", {{"kelo-client", fakeClient("new"), 0755}}));
    QVERIFY(WriteFile(folder + "/update.release", "1.184 abc\n"));
    QCOMPARE(runUpdater(env), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QVERIFY(ReadFile(folder + "/update.log").contains("libarchive.so.13"));
    QCOMPARE(versionFiles(folder), expectedFiles("old"));
    // The machine's fault: the release is tried again once the library is there, from a fresh download.
    QCOMPARE(ReleaseLedger::Outcome(folder, "1.184 abc"), QString());
    QVERIFY(!QFile::exists(folder + "/update.zip"));
}

void TestUpdater::stoppedAtAnyStepLeavesOneWholeVersion_data() {
    QTest::addColumn<bool>("byTheUpdater"); // else by the client's start
    QTest::newRow("the next updater") << true;
    QTest::newRow("the client's start") << false;
}

// The updater is ended at its first step, then at its second, and so on until it gets through: after each, the
// next start finds one whole version, old or new, and nothing of the install left over.
void TestUpdater::stoppedAtAnyStepLeavesOneWholeVersion() {
    QFETCH(bool, byTheUpdater);
    const auto oldFiles = expectedFiles("old");
    const auto newFiles = expectedFiles("new");
    QVERIFY(oldFiles != newFiles);
    int stoppedRuns = 0;
    for (int stopAt = 1; stopAt < 60; ++stopAt) {
        init();
        QVERIFY(WriteZip(folder + "/update.zip", kFullPackage));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELO_INSTALL_STOP_AT", QString::number(stopAt));
        const int code = runUpdater(env);
        if (code != 86) {
            QCOMPARE(code, 0); // got through: installed
            break;
        }
        ++stoppedRuns;
        if (!isProgram(folder + "/kelo-client"))
            QFAIL(qPrintable(QStringLiteral("stopped at step %1: the folder has no client").arg(stopAt)));
        if (byTheUpdater) {
            QVERIFY(QFile::remove(folder + "/started.txt") || !QFile::exists(folder + "/started.txt"));
            QVERIFY(runUpdater() >= 0);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/started.txt"), 30000);
        } else {
            TInstall install(folder);
            QVERIFY(install.Lock());
            QCOMPARE(install.Recover().error, QString());
        }
        const auto files = versionFiles(folder);
        if (files != oldFiles && files != newFiles)
            QFAIL(qPrintable(QStringLiteral("stopped at step %1: neither version is whole").arg(stopAt)));
    }
    QVERIFY(stoppedRuns >= 10); // every journal step and every move was tried
}

// The install is cut off at each step in turn; then the user starts the client that stands in the folder. Its start
// undoes the install and runs the program now in place, from the folder, never the undone file in the stage.
void TestUpdater::recoveryAtStartRunsTheProgramInPlace() {
    const QByteArray oldClient = ReadFile(kRecoveringClient);
    QVERIFY(!oldClient.isEmpty());
    const QByteArray newClient = oldClient + QByteArray(64, '\0'); // the same program, a file of another size
    int undone = 0;
    for (int stopAt = 1; stopAt < 60; ++stopAt) {
        init();
        const QByteArray program = QFile::encodeName(QFileInfo(folder).absoluteFilePath()) + "/kelo-client";
        const QString client = folder + "/kelo-client";
        QVERIFY(QFile::remove(client));
        QVERIFY(WriteFile(client, oldClient));
        QVERIFY(QFile::setPermissions(client, QFile::permissions(client) | QFile::ExeOwner));
        QVERIFY(WriteZip(folder + "/update.zip",
                         {{"kelo-client", newClient, 0755}, {"lib/", {}}, {"lib/plugin.so", "new plug-in"}}));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KELO_INSTALL_STOP_AT", QString::number(stopAt));
        const int code = runUpdater(env);
        if (code != 86) {
            QCOMPARE(code, 0);
            break;
        }
        // A client the updater had started may still be putting things right: the user's start comes after it.
        QTRY_VERIFY_WITH_TIMEOUT(!runsFrom(folder), 30000);
        QVERIFY(isProgram(client));
        const QByteArray journal = ReadFile(folder + "/update.journal");
        QFile::remove(folder + "/started.txt");
        QProcess start;
        start.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        start.start(client, {});
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitCode(), 0);
        const QList<QByteArray> ran = ReadFile(folder + "/started.txt").trimmed().split(' ');
        QCOMPARE(ran.size(), 2);
        QCOMPARE(ran.value(0), program);
        // The file that ran is the one in place, and the folder holds one whole version: the old one after an
        // install that had not committed.
        QCOMPARE(ran.value(1).toLongLong(), QFileInfo(client).size());
        if (!journal.isEmpty() && !journal.contains("phase committed")) {
            QCOMPARE(ReadFile(client), oldClient);
            QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("old plug-in"));
            ++undone;
        } else if (journal.contains("phase committed")) {
            QCOMPARE(ReadFile(client), newClient);
        }
        QVERIFY(!QFile::exists(folder + "/update.journal"));
        QVERIFY(!QFileInfo::exists(folder + "/.update-stage"));
        QVERIFY(!QFileInfo::exists(folder + "/.update-backup"));
    }
    QVERIFY(undone >= 5);
}

// A package that carries the user's settings, history and logs installs without them: the user's stay.
void TestUpdater::theUsersFilesAreNeverReplaced() {
    QVERIFY(WriteFile(folder + "/history.db", "the user's history"));
    QVERIFY(WriteFile(folder + "/history.db-wal", "the user's journal"));
    QVERIFY(WriteZip(folder + "/update.zip", {{"kelo-client", fakeClient("new"), 0755},
                                              {"client.cfg", "[config]\nhosts=evil.example\n"},
                                              {"history.db", "empty history"},
                                              {"history.db-wal", "other journal"},
                                              {"history.db-shm", "other index"},
                                              {"kelo.log", "other log"},
                                              {"lib/plugin.so", "new plug-in"}}));
    QCOMPARE(runUpdater(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("new\n"), 30000);
    QCOMPARE(ReadFile(folder + "/lib/plugin.so"), QByteArray("new plug-in"));
    QCOMPARE(ReadFile(folder + "/client.cfg"), QByteArray("[config]\nuser=demo\n"));
    QCOMPARE(ReadFile(folder + "/history.db"), QByteArray("the user's history"));
    QCOMPARE(ReadFile(folder + "/history.db-wal"), QByteArray("the user's journal"));
    QVERIFY(!QFile::exists(folder + "/history.db-shm"));
    QVERIFY(!QFile::exists(folder + "/kelo.log"));
    QVERIFY(ReadFile(folder + "/update.log").contains("the package carries the user's file client.cfg"));
}

void TestUpdater::aWriteFailingAtAnyPointLeavesTheOldVersion_data() {
    QTest::addColumn<qint64>("fileLimit");
    QTest::newRow("the journal") << qint64(20);
    QTest::newRow("the first file") << qint64(300);
    QTest::newRow("a large file") << qint64(70000);
}

// A disk that fills up: no file may grow past the limit, as if the disk were full.
void TestUpdater::aWriteFailingAtAnyPointLeavesTheOldVersion() {
    QFETCH(qint64, fileLimit);
    QList<ZipEntry> package = kFullPackage;
    package.append({"lib/large.so", QByteArray(100000, 'l')});
    QVERIFY(WriteZip(folder + "/update.zip", package));
    QVERIFY(WriteFile(folder + "/update.release", "1.184 abc\n"));
    QCOMPARE(runUpdater(QProcessEnvironment::systemEnvironment(), fileLimit), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ReadFile(folder + "/started.txt"), QByteArray("old\n"), 30000);
    QCOMPARE(versionFiles(folder), expectedFiles("old"));
    // A full disk is not the release's fault.
    QCOMPARE(ReleaseLedger::Outcome(folder, "1.184 abc"), QString());
    QVERIFY(!QFile::exists(folder + "/update.zip"));
}

void TestUpdater::logIsKeptSmall() {
    QVERIFY(WriteFile(folder + "/update.log", QByteArray(1024 * 1024 + 1, 'x')));
    runUpdater();
    QVERIFY(QFileInfo(folder + "/update.log").size() < 4096);
    QCOMPARE(QFileInfo(folder + "/update.log.1").size(), 1024 * 1024 + 1);
}

QTEST_GUILESS_MAIN(TestUpdater)
#include "tst_updater.moc"
