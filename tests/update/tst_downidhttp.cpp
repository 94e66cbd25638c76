// The download worker against packages on a loopback server: transfer, signature, unpacking, limits, and how it ends.
#include "downidhttp.h"
#include "httpget.h"
#include "packagefixture.h"
#include "packagesignature.h"
#include "peakmemory.h"
#include "rawhost.h"
#include "releaseledger.h"
#include "zipfixture.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A hostile host on 127.0.0.1 that answers each request with headers at once and then the body a byte at a time,
// one every 20 ms: enough to never look stalled, far too slow to end. bodies maps a path to its body.
class DripHost {
public:
    // Each connection the RawHost accepts is passed to Drip on the host's thread, along with the
    // request head and the stop flag.
    explicit DripHost(QHash<QByteArray, QByteArray> bodies)
        : bodies(std::move(bodies)),
          host([this](int connection, const QByteArray& head, const std::atomic<bool>& stopping) {
              Drip(connection, head, stopping);
          }) {}
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1").arg(host.Port()) + path; }
    // Copied under the mutex, because Drip appends from the host's thread.
    QList<QByteArray> Paths() const {
        std::lock_guard lock(mutex);
        return asked;
    }

private:
    // Records the path asked for and serves its body, or an empty one with Content-Length 0 for an
    // unknown path. The header promises the full length at once, then one byte every 20 ms (50
    // bytes a second) follows. The loop stops when a send fails, when the host is stopping, or
    // when the body is done.
    void Drip(int connection, const QByteArray& head, const std::atomic<bool>& stopping) {
        const QByteArray path = RawHost::PathOf(head);
        {
            std::lock_guard lock(mutex);
            asked.append(path);
        }
        const QByteArray body = bodies.value(path);
        bool open =
            RawHost::SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                                             "\r\nContent-Type: application/octet-stream\r\n\r\n");
        for (qsizetype i = 0; open && !stopping && i < body.size(); ++i) {
            open = RawHost::SendAll(connection, body.mid(i, 1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Read-only after construction, so Drip reads it without the lock.
    const QHash<QByteArray, QByteArray> bodies;
    // Guards asked only.
    mutable std::mutex mutex;
    // Paths in the order they were requested.
    QList<QByteArray> asked;
    RawHost host; // last: its thread stops before what it reads goes
};

} // namespace

// Drives TDownIdHttp on its own thread against loopback servers and checks its outcome, the files
// left in a fresh temporary folder, and what the server was asked. init gives every test a new
// key, folder and package; most tests go through download(), and a few build the worker themselves
// to set limits or read Release.
class TestDownIdHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void secureDownload();
    void unzipModes_data();
    void unzipModes();
    void hostileArchiveFailsTheUnpack_data();
    void hostileArchiveFailsTheUnpack();
    void addresses_data();
    void addresses();
    void unfinishedTransfersSayWhy_data();
    void unfinishedTransfersSayWhy();
    void signatures_data();
    void signatures();
    void signatureBindsTheRelease_data();
    void signatureBindsTheRelease();
    void aKnownReleaseIsNotFetchedAgain();
    void theLedgerNamesWhatIsSigned();
    void aDrippingHostMeetsTheDeadline_data();
    void aDrippingHostMeetsTheDeadline();
    void aPackageTooLargeForTheDiskIsNotBegun();
    void acceptsWhatTheRealMinisignSigns();
    void progressEndsAt100();
    void noContentLengthPostsNoPercentage();
    void stalledServerIsGivenUp();
    void stopDuringTheTransfer();
    void memoryDoesNotGrowWithThePackage();

private:
    // How a download of url into saveName ended; progress, when given, gets the percentages it told.
    TDownloadOutcome download(const QString& url, const QString& saveName, qint8 unzip, QList<int>* progress = nullptr,
                              TDownloadResult* result = nullptr);
    // Files named *.part-* in the folder, hidden ones included; every failing path must leave
    // none.
    QStringList leftovers() const;

    // A new key per test, so ledgers and signatures never carry over.
    std::unique_ptr<PackageShelf> shelf;
    std::unique_ptr<QTemporaryDir> dir;
    // Handed to each worker; signatures case 2 clears it to test a worker without a key.
    QString keyLine;
    // Three entries: the executable kelo-client, a lib/ directory entry, and lib/plugin.so.
    QByteArray zip;
};

// lib/plugin.so starts with old content, so an unpack shows up as a replaced file and not only as
// a new one.
void TestDownIdHttp::init() {
    shelf = std::make_unique<PackageShelf>();
    dir = std::make_unique<QTemporaryDir>();
    keyLine = shelf->KeyLine();
    QVERIFY(QDir().mkpath(dir->filePath("lib")));
    QVERIFY(WriteFile(dir->filePath("lib/plugin.so"), "old plug-in"));
    zip = ZipBytes({{"kelo-client", "new client", 0755}, {"lib/", {}}, {"lib/plugin.so", "new plug-in"}});
    QVERIFY(!zip.isEmpty());
}

// Builds a worker with a 2 s stall limit and the release the tests expect: role player, offered
// 1.184, running 1.183. It waits up to 60 s, returning Unfinished on a timeout.
TDownloadOutcome TestDownIdHttp::download(const QString& url, const QString& saveName, qint8 unzip,
                                          QList<int>* progress, TDownloadResult* result) {
    TDownIdHttp worker(url, dir->filePath(saveName), unzip, keyLine);
    worker.StallSeconds = 2;
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    // Progress is queued to this receiver. qWaitFor delivers it while waiting, and
    // sendPostedEvents after the thread ends delivers the last value, such as the final 100.
    QObject receiver; // on this thread: the worker's progress reaches it queued, as it reaches a window
    if (progress)
        connect(&worker, &TDownIdHttp::Progress, &receiver, [progress](int percent) { progress->append(percent); });
    worker.start();
    if (!QTest::qWaitFor([&] { return worker.isFinished(); }, 60000))
        return TDownloadOutcome::Unfinished;
    QCoreApplication::sendPostedEvents();
    if (result)
        *result = worker.Result();
    return worker.Result().outcome;
}

// Signature and package come over https from a server whose authority is named through SetCaFile.
// The CA file is cleared afterwards so no later test reaches TLS hosts with it.
void TestDownIdHttp::secureDownload() {
    // A package and its signature over https, the service's own authority named in cafile.
    const TestCa ca;
    QVERIFY(ca.valid());
    PackageShelf secure(ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
    secure.Publish("/p/update.zip", zip);
    SetCaFile(ca.caFile());
    TDownIdHttp worker(secure.Url("/p/update.zip"), dir->filePath("update.zip"), 1, secure.KeyLine());
    // The 2 s used in download() is too short for a TLS handshake on a loaded machine.
    worker.StallSeconds = 20; // a handshake on a loaded machine
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    worker.start();
    QVERIFY(QTest::qWaitFor([&] { return worker.isFinished(); }, 60000));
    SetCaFile(QString());
    // Checked so the test cannot pass over plain http.
    QVERIFY(secure.Url("/p/update.zip").startsWith(QLatin1String("https://")));
    QCOMPARE(worker.Result().outcome, TDownloadOutcome::Done);
    QCOMPARE(ReadFile(dir->filePath("update.zip")), zip);
}

// Temporary files of downloads that must not stay.
QStringList TestDownIdHttp::leftovers() const {
    return QDir(dir->path()).entryList({"*.part-*"}, QDir::Files | QDir::Hidden);
}

// Mode 1 never unpacks. Mode 0 unpacks update.zip in either case but leaves a name without a dot.
// Mode 2 unpacks even that name.
void TestDownIdHttp::unzipModes_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("unpacked");
    QTest::newRow("1 leaves update.zip packed") << 1 << "update.zip" << false;
    QTest::newRow("0 unpacks update.zip") << 0 << "update.zip" << true;
    QTest::newRow("0 unpacks UPDATE.ZIP") << 0 << "UPDATE.ZIP" << true;
    QTest::newRow("0 leaves a name without a dot") << 0 << "update" << false;
    QTest::newRow("2 unpacks a name without a dot") << 2 << "update" << true;
}

// An unpacked package is removed after extraction, and its entries replace the files in the
// folder. A package left packed is stored byte for byte and touches nothing else.
void TestDownIdHttp::unzipModes() {
    QFETCH(int, mode);
    QFETCH(QString, name);
    QFETCH(bool, unpacked);
    shelf->Publish("/p/" + name, zip);
    QCOMPARE(download(shelf->Url("/p/" + name), name, static_cast<qint8>(mode)), TDownloadOutcome::Done);
    if (unpacked) {
        QVERIFY(!QFile::exists(dir->filePath(name))); // deleted after unpacking
        QCOMPARE(ReadFile(dir->filePath("kelo-client")), QByteArray("new client"));
        QCOMPARE(ReadFile(dir->filePath("lib/plugin.so")), QByteArray("new plug-in")); // replaced
    } else {
        QCOMPARE(ReadFile(dir->filePath(name)), zip);
        QVERIFY(!QFile::exists(dir->filePath("kelo-client")));
        QCOMPARE(ReadFile(dir->filePath("lib/plugin.so")), QByteArray("old plug-in"));
    }
}

// An entry climbing out of the folder, and one with an absolute path.
void TestDownIdHttp::hostileArchiveFailsTheUnpack_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::newRow("zip slip") << QByteArray("../escaped");
    QTest::newRow("absolute path") << QByteArray("/tmp/kelo-escaped");
}

// The target folder is made inside a parent, so "../escaped" would land at parent/escaped, a path
// the test can check. Any file already there is removed first so it cannot be mistaken for a
// write.
void TestDownIdHttp::hostileArchiveFailsTheUnpack() {
    QFETCH(QByteArray, entry);
    QTemporaryDir parent;
    dir = std::make_unique<QTemporaryDir>(parent.filePath("client-XXXXXX"));
    const QString outside = entry.startsWith('/') ? QString::fromLatin1(entry) : parent.filePath("escaped");
    QFile::remove(outside);
    shelf->Publish("/p/up.zip", ZipBytes({{"kelo-client", "new client", 0755}, {entry, "written"}}));
    // Mode 2 forces the unpack. It fails as a whole: neither the outside file nor the ordinary
    // kelo-client entry is written.
    QCOMPARE(download(shelf->Url("/p/up.zip"), "up.zip", 2), TDownloadOutcome::UnpackFailed);
    QVERIFY(!QFile::exists(outside));
    QVERIFY(!QFile::exists(dir->filePath("kelo-client")));
}

// Two requests mean signature and package. The scheme is matched in either case, https against a
// plain server fails without anything reaching it, and ftp and an empty address are never
// requested.
void TestDownIdHttp::addresses_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("done"); // else unfinished
    QTest::addColumn<int>("requests");
    QTest::newRow("http") << "http://" << true << 2;
    QTest::newRow("HTTP in capitals") << "HTTP://" << true << 2;
    QTest::newRow("https, from a server without TLS") << "https://" << false << 0; // never asked in the clear
    QTest::newRow("ftp refused") << "ftp://" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
}

// Only the scheme varies; host, port and path come from the shelf's server.
void TestDownIdHttp::addresses() {
    QFETCH(QString, scheme);
    QFETCH(bool, done);
    QFETCH(int, requests);
    shelf->Publish("/p/update.zip", zip);
    const QString url = scheme.isEmpty() ? QString() : scheme + shelf->server.host() + "/p/update.zip";
    QCOMPARE(download(url, "update.zip", 1), done ? TDownloadOutcome::Done : TDownloadOutcome::Unfinished);
    QCOMPARE(shelf->server.requests().size(), requests);
    QCOMPARE(QFile::exists(dir->filePath("update.zip")), done);
}

// The failure is stored as an int, and the status is the HTTP code, or 0 when no answer came.
void TestDownIdHttp::unfinishedTransfersSayWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure"); // a THttpFailure
    QTest::addColumn<long>("status");
    QTest::newRow("the package is gone") << "404" << int(THttpFailure::HttpStatus) << 404L;
    QTest::newRow("the package's host refuses") << "refused" << int(THttpFailure::CannotConnect) << 0L;
    QTest::newRow("the signature's host refuses") << "no host" << int(THttpFailure::CannotConnect) << 0L;
}

// The gone URL points at a port whose server has been destroyed. "refused" redirects the package
// there after a good signature; "no host" points the whole download there, so the first request,
// the signature's, fails.
void TestDownIdHttp::unfinishedTransfersSayWhy() {
    QFETCH(QString, kind);
    QFETCH(int, failure);
    QFETCH(long, status);
    shelf->Publish("/p/update.zip", zip);
    auto gone = std::make_unique<ScriptedServer>();
    const QString goneUrl = gone->baseUrl() + QStringLiteral("p/update.zip");
    gone.reset(); // nothing listens there any more
    QString url = shelf->Url("/p/update.zip");
    if (kind == "404")
        shelf->server.script("/p/update.zip", "not found", "text/plain", 404);
    else if (kind == "refused")
        shelf->server.redirect("/p/update.zip", goneUrl);
    else
        url = goneUrl;
    TDownloadResult result;
    QCOMPARE(download(url, "update.zip", 1, nullptr, &result), TDownloadOutcome::Unfinished);
    QCOMPARE(int(result.failure), failure);
    QCOMPARE(result.status, status);
    // No package and no partial file whichever request failed.
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
}

// Rows 0 and 1 are good prehashed and plain signatures; rows 2 to 8 must be refused.
void TestDownIdHttp::signatures_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("done"); // else refused
    QTest::newRow("prehashed, good") << 0 << true;
    QTest::newRow("plain, good") << 1 << true;
    QTest::newRow("no key") << 2 << false;
    QTest::newRow("no signature") << 3 << false;
    QTest::newRow("another publisher's key") << 4 << false;
    QTest::newRow("package changed after signing") << 5 << false;
    QTest::newRow("trusted comment changed") << 6 << false;
    QTest::newRow("not a signature") << 7 << false;
    QTest::newRow("old style: the trusted comment names no release") << 8 << false;
}

// A file from an earlier run is written first. A refused download must leave it as it was, and a
// done one replaces it.
void TestDownIdHttp::signatures() {
    QFETCH(int, kind);
    QFETCH(bool, done);
    QVERIFY(WriteFile(dir->filePath("update.zip"), "the package of an earlier run"));
    shelf->Publish("/p/update.zip", zip);
    // The shelf's good signature, used as the base that case 6 alters; for case 0 nothing is
    // changed.
    const QByteArray signature = shelf->Signature(zip, "update.zip");
    switch (kind) {
    case 1:
        // A plain signature whose trusted comment still names the release: timestamp 0, file,
        // role, version and the package's size.
        shelf->server.script(
            "/p/update.zip.minisig",
            PlainSignature(shelf->key, zip, ReleaseComment(0, "update.zip", "player", "1.184", zip.size())));
        break;
    case 2:
        keyLine.clear();
        break;
    case 3:
        shelf->server.script("/p/update.zip.minisig", "not found", "text/plain", 404);
        break;
    case 4: {
        PackageShelf other;
        shelf->server.script("/p/update.zip.minisig", other.Signature(zip, "update.zip"));
        break;
    }
    case 5:
        // One byte more than was signed.
        shelf->server.script("/p/update.zip", zip + "!", "application/zip");
        break;
    case 6:
        // Only the file name in the trusted comment changes, which the signature no longer covers.
        shelf->server.script("/p/update.zip.minisig", QByteArray(signature).replace("update.zip", "other.zip"));
        break;
    case 7:
        shelf->server.script("/p/update.zip.minisig", "<html>captive portal</html>");
        break;
    case 8:
        // A genuine signature whose comment has only a timestamp and a file, as signers wrote
        // before releases were named.
        shelf->server.script("/p/update.zip.minisig",
                             PlainSignature(shelf->key, zip, "timestamp:1700000000\tfile:update.zip"));
        break;
    }
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1),
             done ? TDownloadOutcome::Done : TDownloadOutcome::Refused);
    // A refused package is gone; what an earlier run left stays as it was.
    QCOMPARE(ReadFile(dir->filePath("update.zip")), done ? zip : QByteArray("the package of an earlier run"));
    QCOMPARE(leftovers(), QStringList());
}

// Versions are measured against the expected 1.183 running and 1.184 offered. Only the size rows
// get past the signature, so only there is the package fetched.
void TestDownIdHttp::signatureBindsTheRelease_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("signedSize"); // -1: the package's
    QTest::addColumn<QByteArray>("body");   // empty: the package
    QTest::addColumn<bool>("fetched");      // the package itself was asked for
    QTest::newRow("an older release, genuinely signed") << "player"
                                                        << "1.182" << qint64(-1) << QByteArray() << false;
    QTest::newRow("the running version") << "player"
                                         << "1.183" << qint64(-1) << QByteArray() << false;
    QTest::newRow("another version than offered") << "player"
                                                  << "1.185" << qint64(-1) << QByteArray() << false;
    QTest::newRow("the updater package as the player") << "updater"
                                                       << "1.184" << qint64(-1) << QByteArray() << false;
    QTest::newRow("signed size smaller than the body") << "player"
                                                       << "1.184" << qint64(100) << QByteArray() << true;
    QTest::newRow("a body far longer than the signed size")
        << "player"
        << "1.184" << qint64(-1) << QByteArray(4 * 1024 * 1024, 'e') << true;
}

// Genuine signatures of the publisher that do not fit the release offered: nothing is kept.
void TestDownIdHttp::signatureBindsTheRelease() {
    QFETCH(QString, role);
    QFETCH(QString, version);
    QFETCH(qint64, signedSize);
    QFETCH(QByteArray, body);
    shelf->server.scriptChunked("/p/update.zip", body.isEmpty() ? zip : zip + body);
    shelf->server.script("/p/update.zip.minisig", shelf->Signature(zip, "update.zip", role, version, signedSize));
    QFETCH(bool, fetched);
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Refused);
    QCOMPARE(shelf->server.answered("/p/update.zip"), fetched ? 1 : 0);
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
}

// After a first done download the worker's Release equals the ledger name built from the version
// and the signed part. Recording that name as failed makes the next download stop at Known after
// the signature, so the package count stays 1.
void TestDownIdHttp::aKnownReleaseIsNotFetchedAgain() {
    shelf->Publish("/p/update.zip", zip);
    TDownIdHttp worker(shelf->Url("/p/update.zip"), dir->filePath("update.zip"), 1, keyLine);
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    worker.start();
    QVERIFY(QTest::qWaitFor([&] { return worker.isFinished(); }, 60000));
    QCOMPARE(worker.Result().outcome, TDownloadOutcome::Done);
    QCOMPARE(worker.Release,
             ReleaseLedger::ReleaseName("1.184",
                                        TPackageSignature(keyLine, shelf->Signature(zip, "update.zip")).SignedPart()));
    QVERIFY(ReleaseLedger::Record(dir->path(), worker.Release, ReleaseLedger::kFailed));
    QVERIFY(QFile::remove(dir->filePath("update.zip")));
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Known);
    QCOMPARE(shelf->server.answered("/p/update.zip"), 1); // the signature only, the second time
    // Published again under the same version with a new signature: another release, tried.
    shelf->Publish("/p/update.zip", zip + QByteArray(10, 'x'));
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Done);
}

// The untrusted comment and the text's layout are the host's to vary: the release stays the same one, and a failed
// one is not fetched again however the host dresses its signature.
void TestDownIdHttp::theLedgerNamesWhatIsSigned() {
    shelf->Publish("/p/update.zip", zip);
    const QByteArray signature = shelf->Signature(zip, "update.zip");
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Done);
    QVERIFY(QFile::remove(dir->filePath("update.zip")));
    TDownIdHttp first(shelf->Url("/p/update.zip"), dir->filePath("update.zip"), 1, keyLine);
    first.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    first.start();
    QVERIFY(QTest::qWaitFor([&] { return first.isFinished(); }, 60000));
    QVERIFY(!first.Release.isEmpty());
    QVERIFY(ReleaseLedger::Record(dir->path(), first.Release, ReleaseLedger::kFailed));
    // The package's answer count before the dressed signatures; it must not grow.
    const int fetched = shelf->server.answered("/p/update.zip");
    // A changed untrusted comment, a replaced first line, CRLF line ends, and trailing spaces.
    // None of them change the signed part, so each is the same release and is Known.
    const QList<QByteArray> dressings = {
        QByteArray(signature).replace("untrusted comment: ", "untrusted comment: try 2 "),
        "untrusted comment: another\n" + signature.split('\n').mid(1).join('\n'),
        QByteArray(signature).replace('\n', "\r\n"),
        QByteArray(signature).replace('\n', " \n"),
    };
    for (const QByteArray& dressed : dressings) {
        shelf->server.script("/p/update.zip.minisig", dressed);
        QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Known);
    }
    QCOMPARE(shelf->server.answered("/p/update.zip"), fetched); // the package was never asked for again
}

void TestDownIdHttp::aDrippingHostMeetsTheDeadline_data() {
    QTest::addColumn<bool>("dripSignature");
    QTest::newRow("the package dripped") << false;
    QTest::newRow("the signature dripped") << true;
}

// Two bytes a second would keep a stall limit quiet for hours: the deadline from the signed size ends it.
void TestDownIdHttp::aDrippingHostMeetsTheDeadline() {
    QFETCH(bool, dripSignature);
    const QByteArray package = zip + QByteArray(2000, 'z'); // 2 KiB and more at 50 bytes a second: over 40 s
    const QByteArray signature = shelf->Signature(package, "update.zip");
    // The signature dripped comes from the drip host; otherwise from the scripted host, at once.
    DripHost drip({{"/p/update.zip", package}, {"/p/update.zip.minisig", signature}});
    QString url = drip.Url("/p/update.zip");
    // Signature at once from the scripted host, package redirected to the drip host. Otherwise
    // everything comes from the drip host and the signature's 500 ms deadline ends the run first.
    if (!dripSignature) {
        shelf->server.script("/p/update.zip.minisig", signature);
        shelf->server.redirect("/p/update.zip", drip.Url("/p/update.zip"));
        url = shelf->Url("/p/update.zip");
    }
    TDownIdHttp worker(url, dir->filePath("update.zip"), 1, keyLine);
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    worker.DeadlineBaseMs = 500;
    worker.DeadlineBytesPerSecond = 1 << 20;
    worker.SignatureDeadlineMs = 500;
    QElapsedTimer clock;
    clock.start();
    worker.start();
    QVERIFY(QTest::qWaitFor([&] { return worker.isFinished(); }, 60000));
    const qint64 took = clock.elapsed();
    QVERIFY2(took < 8000, qPrintable(QStringLiteral("the download took %1 ms").arg(took)));
    QCOMPARE(worker.Result().outcome, TDownloadOutcome::Unfinished);
    QCOMPARE(worker.Result().failure, THttpFailure::TimedOut);
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
    // With the signature dripped, the run stops before it ever asks for the package.
    if (dripSignature)
        QCOMPARE(drip.Paths(), QList<QByteArray>{"/p/update.zip.minisig"}); // the package never asked for
}

// A disk without room for the signed size: nothing is fetched, and the fault is the machine's, not the release's.
void TestDownIdHttp::aPackageTooLargeForTheDiskIsNotBegun() {
    shelf->Publish("/p/update.zip", zip);
    TDownIdHttp worker(shelf->Url("/p/update.zip"), dir->filePath("update.zip"), 1, keyLine);
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    worker.ReserveBytes = std::numeric_limits<qint64>::max() / 2; // more than any disk has free
    worker.start();
    QVERIFY(QTest::qWaitFor([&] { return worker.isFinished(); }, 60000));
    QCOMPARE(worker.Result().outcome, TDownloadOutcome::MachineFailed);
    QCOMPARE(shelf->server.answered("/p/update.zip"), 0);
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
}

// 3 MiB of a repeating pattern below 251, large enough to give several progress steps.
void TestDownIdHttp::progressEndsAt100() {
    QByteArray big(3 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 % 251);
    shelf->Publish("/p/update.zip", big);
    QList<int> progress;
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1, &progress), TDownloadOutcome::Done);
    // At least two steps, each higher than the last, starting at zero or more and ending exactly
    // at 100.
    QVERIFY2(progress.size() >= 2, qPrintable(QString::number(progress.size())));
    QCOMPARE(progress.last(), 100);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i] > progress[i - 1]);
    QVERIFY(progress.first() >= 0);
}

// A chunked body has no Content-Length, so no percentage can be told; the whole 600 KiB still
// arrives.
void TestDownIdHttp::noContentLengthPostsNoPercentage() {
    shelf->PublishChunked("/p/update.zip", QByteArray(600 * 1024, 'x'));
    QList<int> progress;
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1, &progress), TDownloadOutcome::Done);
    QCOMPARE(progress, QList<int>());
    QCOMPARE(ReadFile(dir->filePath("update.zip")).size(), 600 * 1024);
}

// The held package never answers, so the 2 s stall limit in download() ends it as TimedOut.
// Release frees the server's held connection afterwards.
void TestDownIdHttp::stalledServerIsGivenUp() {
    shelf->Publish("/p/update.zip", zip);
    shelf->server.hold("/p/update.zip");
    TDownloadResult result;
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1, nullptr, &result), TDownloadOutcome::Unfinished);
    QCOMPARE(result.failure, THttpFailure::TimedOut);
    shelf->server.release();
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
}

// Two requests mean the worker is waiting on the held package. Interrupting it then gives
// Cancelled and removes its partial file.
void TestDownIdHttp::stopDuringTheTransfer() {
    shelf->Publish("/p/update.zip", zip);
    shelf->server.hold("/p/update.zip");
    TDownIdHttp worker(shelf->Url("/p/update.zip"), dir->filePath("update.zip"), 1, keyLine);
    worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
    worker.start();
    QTRY_COMPARE_WITH_TIMEOUT(shelf->server.requests().size(), 2, 30000); // signature, then package
    worker.requestInterruption();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 30000);
    shelf->server.release();
    QCOMPARE(worker.Result().outcome, TDownloadOutcome::Unfinished);
    QCOMPARE(worker.Result().failure, THttpFailure::Cancelled);
    QVERIFY(!QFile::exists(dir->filePath("update.zip")));
    QCOMPARE(leftovers(), QStringList());
}

// 64 MiB, zero but for one byte per 4 KiB. The peak is reset after publishing, so only the
// download is measured. It must stay under 16 MiB of growth, and the check is skipped where the
// peak cannot be reset.
void TestDownIdHttp::memoryDoesNotGrowWithThePackage() {
    QByteArray big(64 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>(i / 4096);
    shelf->Publish("/p/update.zip", big); // streamed by the server from this one copy
    if (!ResetPeakMemory() || PeakMemoryKiB() < 0)
        QSKIP("the peak resident memory cannot be reset here");
    const qint64 before = PeakMemoryKiB();
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Done);
    const qint64 growth = PeakMemoryKiB() - before;
    QVERIFY2(growth < 16 * 1024, qPrintable(QStringLiteral("peak grew by %1 KiB for a 64 MiB package").arg(growth)));
    QCOMPARE(QFileInfo(dir->filePath("update.zip")).size(), big.size());
}

// A publisher may sign with minisign itself, given the trusted comment that names the release.
void TestDownIdHttp::acceptsWhatTheRealMinisignSigns() {
    // The test fails rather than skipping when minisign is missing.
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    QVERIFY2(!minisign.isEmpty(), "minisign is not installed (scripts/install-deps installs it)");
    QTemporaryDir keys;
    QVERIFY(WriteFile(keys.filePath("kelo.key"), shelf->key.SecretKeyFile()));
    QVERIFY(WriteFile(keys.filePath("player.zip"), zip));
    const QByteArray comment = ReleaseComment(1700000000, "player.zip", "player", "1.184", zip.size());
    // -S signs, -s gives the secret key, -m the file, and -t the trusted comment. minisign writes
    // player.zip.minisig next to the file, which is served as the package's signature.
    QCOMPARE(QProcess::execute(minisign, {"-S", "-s", keys.filePath("kelo.key"), "-m", keys.filePath("player.zip"),
                                          "-t", QString::fromUtf8(comment)}),
             0);
    shelf->server.script("/p/update.zip", zip, "application/zip");
    shelf->server.script("/p/update.zip.minisig", ReadFile(keys.filePath("player.zip.minisig")));
    QCOMPARE(download(shelf->Url("/p/update.zip"), "update.zip", 1), TDownloadOutcome::Done);
    QCOMPARE(ReadFile(dir->filePath("update.zip")), zip);
}

// No windows are needed here, so QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestDownIdHttp)
#include "tst_downidhttp.moc"
