// The self-update end to end, with real programs: kelo-service offers a signed release, a client in a folder of
// its own signs in by itself, downloads it and hands over; the updater installs it and starts the new client,
// which signs in again. A tampered release is refused and changes nothing.
#include "processlist.h"
#include "rawhost.h"
#include "settingsfile.h"
#include "zipfixture.h"

#include <sqlite3.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

const QString kService = QStringLiteral(KELO_SERVICE);
const QString kBin = QStringLiteral(KELO_BIN);           // the client, the updater and the plug-in
const QString kNextClient = QStringLiteral(NEXT_CLIENT); // the same client built as version 1.184

// Processes of this user whose executable lies in folder.
QList<qint64> processesIn(const QString& folder) {
    QList<qint64> pids;
    const QString prefix = QFileInfo(folder).canonicalFilePath() + u'/';
    for (const ProcessEntry& p : RunningProcesses()) {
        if (p.uid == ::getuid() && p.exePath.startsWith(prefix))
            pids.append(p.pid);
    }
    return pids;
}

// Names created and removed in a folder, in order ("+name", "-name"), as inotify reports them.
class FolderEvents {
public:
    explicit FolderEvents(const QString& folder) : fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                          IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM);
    }
    ~FolderEvents() { ::close(fd); }

    const QStringList& Read() {
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                seen << ((e->mask & (IN_CREATE | IN_MOVED_TO)) ? u'+' : u'-') + name;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return seen;
    }

private:
    const int fd;
    QStringList seen;
};

// Sign-ins the service has seen: each issues a token, and the newest is always kept.
qint64 signIns(const QString& db) {
    sqlite3* handle = nullptr;
    qint64 count = -1;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(handle, 10000);
        sqlite3_stmt* q = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT COALESCE(MAX(rowid), 0) FROM tokens", -1, &q, nullptr) == SQLITE_OK &&
            sqlite3_step(q) == SQLITE_ROW)
            count = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
    }
    sqlite3_close(handle);
    return count;
}

// A hostile update host on 127.0.0.1: offers one signed release under the label it likes, and rewrites the
// untrusted comment of its signature at every fetch. Counts the requests of each path.
class HostileHost {
public:
    HostileHost(const QByteArray& package, const QByteArray& signature, const QByteArray& label)
        : package(package), signature(signature), label(label),
          host([this](int connection, const QByteArray& head, const std::atomic<bool>&) { Answer(connection, head); }) {
    }
    int Port() const { return host.Port(); }
    int Asked(const QByteArray& path) const {
        std::lock_guard lock(mutex);
        return asked.value(path);
    }

private:
    void Answer(int connection, const QByteArray& head) {
        const QByteArray path = RawHost::PathOf(head);
        int count = 0;
        {
            std::lock_guard lock(mutex);
            count = ++asked[path];
        }
        QByteArray body;
        int status = 200;
        if (path == "/check.txt")
            body = "OK";
        else if (path == "/client.aspx")
            body = "http://127.0.0.1:" + QByteArray::number(host.Port()) + "/d/player.zip`none`" + label;
        else if (path == "/d/player.zip.minisig")
            body = "untrusted comment: fetch " + QByteArray::number(count) + "\n" +
                   signature.mid(signature.indexOf('\n') + 1);
        else if (path == "/d/player.zip")
            body = package;
        else
            status = 404;
        RawHost::SendAll(connection, "HTTP/1.1 " + QByteArray(status == 200 ? "200 OK" : "404 Not Found") +
                                         "\r\nContent-Length: " + QByteArray::number(body.size()) +
                                         "\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + body);
    }

    const QByteArray package, signature, label;
    mutable std::mutex mutex;
    QHash<QByteArray, int> asked;
    RawHost host; // last: its thread stops before what it reads goes
};

} // namespace

class TestSelfUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void releaseIsInstalledAndTheClientComesBack_data();
    void releaseIsInstalledAndTheClientComesBack();
    void tamperedReleaseChangesNothing();
    void aHostileHostGetsOneInstallPerRelease_data();
    void aHostileHostGetsOneInstallPerRelease();

private:
    void publish(bool tamper, const QString& label = QStringLiteral("1.184"));
    void startClient();

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<QProcess> service;
    QString clientDir;
    QString db;
    QString packages;
    int port = 0;
};

void TestSelfUpdate::init() {
    dir = std::make_unique<QTemporaryDir>();
    db = dir->filePath("kelo.db");
    packages = dir->filePath("packages");
    clientDir = dir->filePath("client");
    QVERIFY(QDir().mkpath(clientDir));
    QCOMPARE(QProcess::execute(kService, {"keygen", "--dir", dir->filePath("keys")}), 0);

    port = 0;
    service = std::make_unique<QProcess>();
    service->start(kService, {"serve", "--db", db, "--listen", "127.0.0.1:0", "--demo", "--packages", packages});
    QVERIFY(QTest::qWaitFor(
        [&] {
            while (service->canReadLine()) {
                const QString line = QString::fromUtf8(service->readLine()).trimmed();
                if (line.startsWith(QStringLiteral("listening on 127.0.0.1:")))
                    port = line.section(u':', 1).toInt();
            }
            return port > 0 || service->state() == QProcess::NotRunning;
        },
        60000));
    QVERIFY(port > 0);

    for (const char* name : {"kelo-client", "update", "libMsgDlg.so"})
        QVERIFY(QFile::copy(kBin + u'/' + QLatin1String(name), clientDir + u'/' + QLatin1String(name)));
}

void TestSelfUpdate::cleanup() {
    // Everything this test started runs from the client's folder: the clients and the updater.
    for (qint64 pid : processesIn(clientDir))
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    if (service) {
        service->kill();
        service->waitForFinished();
    }
    service.reset();
    dir.reset();
}

void TestSelfUpdate::publish(bool tamper, const QString& label) {
    QFile next(kNextClient);
    QVERIFY(next.open(QIODevice::ReadOnly));
    const QString player = dir->filePath("player.zip");
    QVERIFY(WriteZip(player, {{"kelo-client", next.readAll(), 0755},
                              {"libMsgDlg.so", ReadFile(kBin + "/libMsgDlg.so"), 0755},
                              {"release.txt", "1.184"}}));
    QCOMPARE(QProcess::execute(kService, {"publish", "--db", db, "--packages", packages, "--key",
                                          dir->filePath("keys/kelo.key"), "--version", label, "--player", player}),
             0);
    if (tamper) {
        QFile served(packages + "/" + label + "/player.zip");
        QVERIFY(served.open(QIODevice::Append));
        served.write("tampered");
    }
}

void TestSelfUpdate::startClient() {
    const QString key = QString::fromLatin1(ReadFile(dir->filePath("keys/kelo.pub")).split('\n').value(1));
    QVERIFY(WriteFile(clientDir + "/client.cfg",
                      QStringLiteral("[config]\nhosts=127.0.0.1:%1\nupdatekey=%2\nfirst=1\nfirsttip=1\nuser=demo\n"
                                     "pwd=%3\nrepwd=1\nautologin=1\n")
                          .arg(port)
                          .arg(key, EncipherPassword(QStringLiteral("demo123"), QStringLiteral("mwtk7163")))
                          .toUtf8()));
    QVERIFY(QProcess::startDetached(clientDir + "/kelo-client", {}, clientDir));
}

void TestSelfUpdate::releaseIsInstalledAndTheClientComesBack_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("a true label") << "1.184";
    // The new client (1.184) is offered the release it is made of again, at its first check.
    QTest::newRow("a label newer than the client inside") << "1.185";
}

// One install, one restart, no failure: the new client asks for updates only once the updater has recorded the
// install, and then knows the release it is made of.
void TestSelfUpdate::releaseIsInstalledAndTheClientComesBack() {
    QFETCH(QString, label);
    publish(false, label);
    startClient();
    // Signed in, offered the release, downloaded, handed over, installed, started again and signed in again.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(clientDir + "/release.txt"), 150000);
    // The old client ended at the hand-over, its update window still open: the updater did not wait it out.
    const QString waited = QString::fromUtf8(ReadFile(clientDir + "/update.log"));
    QVERIFY2(!waited.contains("still runs"), qPrintable(waited));
    QTRY_VERIFY_WITH_TIMEOUT(signIns(db) >= 2 && processesIn(clientDir).size() == 1, 120000);
    QCOMPARE(ReadFile(clientDir + "/kelo-client"), ReadFile(kNextClient));
    QCOMPARE(QFileInfo(clientDir + "/kelo-client").permissions() & QFile::ExeOwner, QFile::ExeOwner);
    QVERIFY(!QFile::exists(clientDir + "/uplog.txt"));
    // The new client has asked for updates (the service notes each start's check) after the install was recorded.
    const auto checks = [&] {
        return QString::fromUtf8(ReadFile(db + ".log")).count(QStringLiteral("client-start"));
    };
    QTRY_VERIFY_WITH_TIMEOUT(checks() >= 2, 120000);
    QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(ReadFile(db + ".log")).count(QStringLiteral("/client.aspx")) >= 2,
                             120000);
    QTest::qWait(3000);
    const QString log = QString::fromUtf8(ReadFile(clientDir + "/update.log"));
    QVERIFY2(log.count(QStringLiteral("update.zip installed")) == 1 && log.count(QStringLiteral("started ")) == 1 &&
                 !log.contains("nothing to install"),
             qPrintable(log));
    const QString served = QString::fromUtf8(ReadFile(db + ".log"));
    QVERIFY2(served.count(QStringLiteral("/download/") + label + QStringLiteral("/player.zip ")) == 1,
             qPrintable(served));
    QVERIFY(!QFile::exists(clientDir + "/update.zip"));
    QVERIFY(ReadFile(clientDir + "/update.releases").startsWith("installed\t" + label.toUtf8() + ' '));
    // One restart: one client runs, signed in twice in all, and no second hand-over follows.
    QCOMPARE(processesIn(clientDir).size(), 1);
    QCOMPARE(signIns(db), 2);
}

void TestSelfUpdate::tamperedReleaseChangesNothing() {
    publish(true);
    const QByteArray oldClient = ReadFile(clientDir + "/kelo-client");
    FolderEvents events(clientDir);
    startClient();
    QTRY_COMPARE_WITH_TIMEOUT(processesIn(clientDir).size(), 1, 60000);
    const qint64 pid = processesIn(clientDir).value(0);
    // The package was fetched, refused (it is longer than signed) and thrown away, and the release is not tried
    // again.
    const auto fetchedAndRefused = [&] {
        return ReadFile(db + ".log").contains("/download/1.184/player.zip ") &&
               ReadFile(clientDir + "/update.releases").startsWith("failed\t1.184 ");
    };
    QTRY_VERIFY2_WITH_TIMEOUT(fetchedAndRefused(), qPrintable(events.Read().join(u' ')), 240000);
    QTRY_VERIFY_WITH_TIMEOUT(signIns(db) >= 1, 60000);
    QTest::qWait(1000);
    QCOMPARE(processesIn(clientDir), QList<qint64>{pid}); // still running, nothing started
    QVERIFY2(!events.Read().contains(QStringLiteral("+update.zip")), qPrintable(events.Read().join(u' ')));
    QVERIFY(!QFile::exists(clientDir + "/update.zip"));
    QVERIFY(!QFile::exists(clientDir + "/uplog.txt"));
    QVERIFY(!QFile::exists(clientDir + "/release.txt"));
    QCOMPARE(ReadFile(clientDir + "/kelo-client"), oldClient);
}

void TestSelfUpdate::aHostileHostGetsOneInstallPerRelease_data() {
    QTest::addColumn<bool>("crashes"); // the release's client ends at once; else it is this client under a newer label
    QTest::newRow("a release that fails, its untrusted comment new at every fetch") << true;
    QTest::newRow("a lying label, carrying the user's files, its untrusted comment new at every fetch") << false;
}

// The real client and updater against a host that varies what it may vary: one install of the signed release, the
// client asks again after it (and after every start) and fetches the signature only; the user's files stay.
void TestSelfUpdate::aHostileHostGetsOneInstallPerRelease() {
    QFETCH(bool, crashes);
    QList<ZipEntry> entries;
    if (crashes) {
        // Noise that does not pack: the package must be the size of a whole client.
        QByteArray noise(120 * 1024, '\0');
        QRandomGenerator generator(7);
        for (char& c : noise)
            c = static_cast<char>(generator.bounded(256));
        entries = {{"kelo-client", "#!/bin/sh\nexit 1\n", 0755}, {"pad.bin", noise}};
    } else {
        entries = {{"kelo-client", ReadFile(kBin + "/kelo-client"), 0755},
                   {"libMsgDlg.so", ReadFile(kBin + "/libMsgDlg.so"), 0755},
                   {"client.cfg", "[config]\nhosts=127.0.0.1:1\n"},
                   {"history.db", "not the user's history"},
                   {"history.db-wal", "not the user's journal"}};
    }
    const QString player = dir->filePath("player.zip");
    QVERIFY(WriteZip(player, entries));
    QCOMPARE(QProcess::execute(kService, {"publish", "--db", db, "--packages", packages, "--key",
                                          dir->filePath("keys/kelo.key"), "--version", "1.184", "--player", player}),
             0);
    HostileHost host(ReadFile(packages + "/1.184/player.zip"), ReadFile(packages + "/1.184/player.zip.minisig"),
                     "1.184");
    QVERIFY(host.Port() > 0);
    const QString key = QString::fromLatin1(ReadFile(dir->filePath("keys/kelo.pub")).split('\n').value(1));
    const QByteArray config = QStringLiteral("[config]\nhosts=127.0.0.1:%1\nupdatekey=%2\nfirst=1\nfirsttip=1\n")
                                  .arg(host.Port())
                                  .arg(key)
                                  .toUtf8();
    QVERIFY(WriteFile(clientDir + "/client.cfg", config));
    QVERIFY(QProcess::startDetached(clientDir + "/kelo-client", {}, clientDir));
    // Installed (or undone) once; the client that runs afterwards asks again and leaves the release alone.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(clientDir + "/update.releases"), 150000);
    QTRY_VERIFY_WITH_TIMEOUT(host.Asked("/client.aspx") >= 2 && host.Asked("/d/player.zip.minisig") >= 2, 120000);
    QTest::qWait(2000);
    QCOMPARE(host.Asked("/d/player.zip"), 1);
    QCOMPARE(host.Asked("/check.txt"), 2); // one restart
    const QString log = QString::fromUtf8(ReadFile(clientDir + "/update.log"));
    QVERIFY2(log.count(QStringLiteral("updating ")) == 1, qPrintable(log));
    QVERIFY(ReadFile(clientDir + "/update.releases").startsWith(crashes ? "failed\t1.184 " : "installed\t1.184 "));
    // The user's settings are the user's (the client may have written them again itself).
    const QByteArray settings = ReadFile(clientDir + "/client.cfg");
    QVERIFY2(settings.contains("hosts=127.0.0.1:" + QByteArray::number(host.Port()) + "\n"), settings.constData());
    QVERIFY(!ReadFile(clientDir + "/history.db").contains("not the user's"));
    QVERIFY(!ReadFile(clientDir + "/history.db-wal").contains("not the user's"));
    QVERIFY(!QFile::exists(clientDir + "/update.zip"));
    QCOMPARE(processesIn(clientDir).size(), 1);
}

QTEST_GUILESS_MAIN(TestSelfUpdate)
#include "tst_selfupdate.moc"
