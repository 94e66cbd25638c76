// Update runs in the real main window: from the version check's answer to the hand-over or the failure.
#include "autoupdate.h"
#include "clientfixture.h"
#include "clientfolders.h"
#include "framecode.h"
#include "framemob.h"
#include "frmmain.h"
#include "frmupwin.h"
#include "global.h"
#include "historystore.h"
#include "packagefixture.h"
#include "packagesignature.h"
#include "releaseledger.h"
#include "session.h"
#include "updatethread.h"
#include "zipfixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>

#include <functional>
#include <limits>

namespace {

// Fills the buffer with bytes from a generator seeded by the size, so equal sizes always give
// equal bytes across runs. Such bytes barely compress, so a zip of 110 KiB of them stays above the
// 102400 bytes that init checks.
QByteArray noise(qsizetype size) {
    QByteArray data(size, '\0');
    QRandomGenerator generator(size);
    for (char& c : data)
        c = static_cast<char>(generator.bounded(256));
    return data;
}

// Every update window under the main window, not just the first. A refused run may leave a hidden
// one behind, so tests look at size() and last() rather than assuming a single window.
QList<Tfmupwin*> updateWindows() {
    return fmkelomain->findChildren<Tfmupwin*>();
}

} // namespace

// Runs the real main window against two loopback servers: the client fixture's own host and a
// package shelf holding signed packages. init makes both fresh for each test. A test then starts
// the client through startClient, or through the fixture directly, and offers a release through
// the version check or through instruct. It ends by reading the spies, the fixture's recorded
// platform calls and the files left in AppDir().
class TestAutoUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void playerOnlyHandsOver();
    void bothPackagesThenHandOver();
    void onlyAnUpdaterAddressDoesNothing();
    void smallestPlayer_data();
    void smallestPlayer();
    void windowRefusesToClose();
    void secondInstructionDuringARunIsIgnored();
    void refusedSignatureShowsNothing();
    void hostileReleases_data();
    void hostileReleases();
    void anInstalledReleaseOfferedAgainIsLeftAlone();
    void withoutAWorkingUpdaterTheClientRunsOn();
    void withoutAKeyNoUpdateRuns();
    void theUpdateWindowStaysLongEnoughToRead();
    void aFullDiskIsNotTheReleasesFault();
    void openTasksHoldTheUpdate_data();
    void openTasksHoldTheUpdate();
    void anInstalledCopyLeavesUpdatesToThePackageManager();
    void anUnfinishedDownloadSaysWhy_data();
    void anUnfinishedDownloadSaysWhy();

private:
    // Offers the main window an update without waiting on a timer: the version-check path when
    // versionAnswer is given, otherwise the test calls instruct itself.
    void startClient(const QByteArray& versionAnswer = QByteArray());
    // The version check's offer, as the main window takes it; the run it started, if any, whose end spy follows.
    TAutoUpdate* instruct(const QString& down, const QString& up);
    // The run's end: its result once it has come.
    [[nodiscard]] bool waitForEnd(TAutoUpdate* run, TUpdateResult* result = nullptr);
    // True once the client has ended the normal way and has started exactly the updater.
    bool handedOver();
    // Waits for pred while the platform's clock moves on (the update window's least time, the open tasks' checks).
    bool waitAdvancing(const std::function<bool()>& pred, int timeoutMs = 60000);

    // The running client, its scripted host and its fake platform (clock, message boxes, started
    // programs, opened URLs).
    std::unique_ptr<ClientFixture> client;
    // Publishes packages with signatures made by its key; startClient gives the client that key
    // through the updatekey line.
    std::unique_ptr<PackageShelf> shelf;
    // Ended of the main window; made after client->start(), when fmkelomain exists.
    std::unique_ptr<QSignalSpy> ended;
    std::unique_ptr<QSignalSpy> runEnded; // of the run instruct() started last
    // A valid player zip of at least 102400 bytes, built fresh in init.
    QByteArray player;
};

// Each test starts from a new client and a new shelf, so one test's key, ledger or scripted
// answers cannot reach the next.
void TestAutoUpdate::init() {
    client = std::make_unique<ClientFixture>();
    shelf = std::make_unique<PackageShelf>();
    // One executable entry named kelo-client holding 110 KiB of noise. With incompressible content
    // the zip stays above the size limit tested in smallestPlayer.
    player = ZipBytes({{"kelo-client", noise(110 * 1024), 0755}});
    QVERIFY(player.size() >= 102400);
}

// The spies are dropped before the client whose objects they watch, and the shelf goes last.
void TestAutoUpdate::cleanup() {
    runEnded.reset();
    ended.reset();
    client.reset();
    shelf.reset();
}

void TestAutoUpdate::startClient(const QByteArray& versionAnswer) {
    // first=1 plus the shelf's key line; without that line no update runs at all, as
    // withoutAKeyNoUpdateRuns shows.
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("updatekey=") + shelf->KeyLine()});
    // The answer is split on backticks, as in playerOnlyHandsOver: player URL, then "none" for no
    // updater, then the offered version.
    if (!versionAnswer.isEmpty())
        client->server.script(QStringLiteral("/client.aspx"), versionAnswer);
    client->start();
    ended = std::make_unique<QSignalSpy>(fmkelomain, &Tfmkelomain::Ended);
    // Every test that uses startClient needs the client up before it offers anything.
    QVERIFY(client->waitForHost());
}

TAutoUpdate* TestAutoUpdate::instruct(const QString& down, const QString& up) {
    // The run present before the offer, so an offer that starts nothing can be told from one that
    // starts a new run.
    TAutoUpdate* before = fmkelomain->findChild<TAutoUpdate*>();
    fmkelomain->WMUpdateInfo(TGetUpInfo{down, up, QStringLiteral("1.184")});
    // A run ends on the main thread: its spy, made here, misses nothing.
    TAutoUpdate* run = fmkelomain->findChild<TAutoUpdate*>();
    // No run, or the same object as before, means the offer was ignored. For example, a second
    // offer during a transfer gives back nullptr.
    if (!run || run == before)
        return nullptr;
    // Replaces the previous run's spy, so waitForEnd always follows the latest run.
    runEnded = std::make_unique<QSignalSpy>(run, &TAutoUpdate::Finished);
    return run;
}

// Fails at once for a null run, which is what instruct returns when nothing started, so
// waitForEnd(instruct(...)) also checks that a run began. Otherwise it waits up to 60 s for
// exactly one Finished and copies its first argument out.
bool TestAutoUpdate::waitForEnd(TAutoUpdate* run, TUpdateResult* result) {
    if (!run || !runEnded || !QTest::qWaitFor([this] { return runEnded->size() == 1; }, 60000))
        return false;
    if (result)
        *result = runEnded->first().at(0).value<TUpdateResult>();
    return true;
}

// Each poll checks pred, then moves the fake clock on by 250 ms and checks again. A 3000 ms least
// time is therefore crossed after 12 polls, with events processed between polls so timers on the
// platform clock can fire.
bool TestAutoUpdate::waitAdvancing(const std::function<bool()>& pred, int timeoutMs) {
    return QTest::qWaitFor(
        [&] {
            if (pred())
                return true;
            client->platform.advance(250);
            return pred();
        },
        timeoutMs);
}

// Every condition of a proper hand-over at once: one Ended, exactly one started program
// (AppDir()/update with no arguments), uplog.txt holding the executable's name and CRLF,
// update.release beginning with the offered version and a space, and the tray icon hidden.
bool TestAutoUpdate::handedOver() {
    if (!waitAdvancing([this] { return ended->size() == 1; }))
        return false;
    const auto& started = client->platform.started;
    return started.size() == 1 && started[0].path == AppDir() + QStringLiteral("update") && started[0].args.isEmpty() &&
           ReadFile(AppDir() + QStringLiteral("uplog.txt")) == ExeName().toUtf8() + "\r\n" &&
           ReadFile(AppDir() + QStringLiteral("update.release")).startsWith("1.184 ") &&
           !fmkelomain->TrayIcon1->isVisible(); // it ends the normal way
}

// The shortest complete path: published package, version check answer, visible window, hand-over,
// progress at 100.
void TestAutoUpdate::playerOnlyHandsOver() {
    shelf->Publish("/d/player.zip", player);
    // The whole road: the version check's answer starts the run.
    startClient((shelf->Url("/d/player.zip") + QStringLiteral("`none`1.184")).toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(updateWindows().size(), 1, 30000);
    QVERIFY(updateWindows()[0]->isVisible());
    QVERIFY(handedOver());
    QCOMPARE(updateWindows()[0]->pro1()->value(), 100);
    // The player stays zipped for the updater; the client itself never unpacks it, which the next
    // check confirms.
    QCOMPARE(ReadFile(AppDir() + QStringLiteral("update.zip")), player); // left packed for the updater
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("kelo-client")));
    // "none" in the answer means the updater package is never requested.
    QCOMPARE(shelf->server.requestsOf(QStringLiteral("/d/up.zip")).size(), 0);
}

// With both packages offered, the updater package is unpacked into AppDir() and its zip removed,
// while the player zip stays packed.
void TestAutoUpdate::bothPackagesThenHandOver() {
    shelf->Publish("/d/player.zip", player);
    // Published with the role "updater"; signed as the player, it would be refused like the row in
    // hostileReleases.
    shelf->Publish("/d/up.zip", ZipBytes({{"update", "new updater", 0755}, {"updater-data/readme", "new"}}),
                   QStringLiteral("updater"));
    startClient();
    instruct(shelf->Url("/d/player.zip"), shelf->Url("/d/up.zip"));
    QVERIFY(handedOver());
    QCOMPARE(ReadFile(AppDir() + QStringLiteral("update.zip")), player);
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("up.zip")));
    QCOMPARE(ReadFile(AppDir() + QStringLiteral("update")), QByteArray("new updater"));
    QCOMPARE(ReadFile(AppDir() + QStringLiteral("updater-data/readme")), QByteArray("new"));
    QStringList order;
    for (const auto& r : shelf->server.requests())
        order << r.path;
    // Each signature is fetched before its package, and the player before the updater.
    QCOMPARE(order, QStringList({"/d/player.zip.minisig", "/d/player.zip", "/d/up.zip.minisig", "/d/up.zip"}));
}

// An updater address alone starts no run: no window, no request to the shelf, no end.
void TestAutoUpdate::onlyAnUpdaterAddressDoesNothing() {
    shelf->Publish("/d/up.zip", ZipBytes({{"update", "new updater", 0755}}));
    startClient();
    QVERIFY(!instruct(QString(), shelf->Url("/d/up.zip"))); // no run: nothing can follow
    QCOMPARE(updateWindows().size(), 0);
    QCOMPARE(shelf->server.requests().size(), 0);
    QCOMPARE(ended->size(), 0);
}

// The boundary of the smallest player package accepted, one byte on each side.
void TestAutoUpdate::smallestPlayer_data() {
    QTest::addColumn<int>("size");
    QTest::newRow("102 400 bytes: accepted") << 102400;
    QTest::newRow("102 399 bytes: refused") << 102399;
}

// The body is plain noise, not a zip. At 102400 bytes it is still handed over, because the client
// does not unpack the player. One byte less ends in the failure message box instead.
void TestAutoUpdate::smallestPlayer() {
    QFETCH(int, size);
    shelf->Publish("/d/player.zip", noise(size));
    startClient();
    instruct(shelf->Url("/d/player.zip"), QStringLiteral("none"));
    if (size >= 102400) {
        QVERIFY(handedOver());
        return;
    }
    // Below the limit: one message box of kind 1 with the fixed text and caption, the download
    // page under BaseUrl opened, the window hidden, nothing started and no end.
    QTRY_COMPARE_WITH_TIMEOUT(client->platform.messageBoxes.size(), 1, 60000);
    QCOMPARE(client->platform.messageBoxes[0].text, QStringLiteral("发现新版本，自动升级失败！请前往官网下载最新版本"));
    QCOMPARE(client->platform.messageBoxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(client->platform.messageBoxes[0].kind, 1);
    QCOMPARE(client->platform.openedUrls, QStringList{BaseUrl + QStringLiteral("htm.aspx?id=34")});
    QVERIFY(!updateWindows()[0]->isVisible());
    QCOMPARE(client->platform.started.size(), 0);
    QCOMPARE(ended->size(), 0);
}

// The server holds the package, so the run stays mid-transfer while the window is tried. close()
// returns false, Escape leaves it shown, and it has no close or minimise/maximise buttons.
// Releasing the package lets the run finish.
void TestAutoUpdate::windowRefusesToClose() {
    shelf->Publish("/d/player.zip", player);
    shelf->server.hold("/d/player.zip");
    startClient();
    instruct(shelf->Url("/d/player.zip"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(updateWindows().size(), 1, 30000);
    Tfmupwin* window = updateWindows()[0];
    QCOMPARE(window->windowTitle(), QStringLiteral("程序正在升级..."));
    QVERIFY(window->isVisible());
    QVERIFY(!window->close());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    QVERIFY(!(window->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    shelf->server.release();
    QVERIFY(handedOver());
}

// Two requests (signature, then package) mean the first run is inside its transfer. A second offer
// then starts nothing, and the package is requested only once in all.
void TestAutoUpdate::secondInstructionDuringARunIsIgnored() {
    shelf->Publish("/d/player.zip", player);
    shelf->server.hold("/d/player.zip");
    startClient();
    instruct(shelf->Url("/d/player.zip"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(shelf->server.requests().size(), 2, 30000);
    QVERIFY(!instruct(shelf->Url("/d/player.zip"), QString()));
    QTRY_COMPARE_WITH_TIMEOUT(updateWindows().size(), 1, 30000);
    shelf->server.release();
    QVERIFY(handedOver());
    QCOMPARE(shelf->server.requestsOf(QStringLiteral("/d/player.zip")).size(), 1);
}

void TestAutoUpdate::refusedSignatureShowsNothing() {
    shelf->Publish("/d/player.zip", player);
    // Signed by a new shelf with its own key, not the one the client was given.
    shelf->server.script("/d/player.zip.minisig", PackageShelf().Signature(player, "player.zip"));
    startClient();
    TUpdateResult result;
    // The run ends Refused after reading the signature once, and shows nothing: no window, no box,
    // no notice label, no update.zip.
    QVERIFY(waitForEnd(instruct(shelf->Url("/d/player.zip"), QString()), &result));
    QCOMPARE(result.state, TUpdateState::Refused);
    QCOMPARE(shelf->server.answered("/d/player.zip.minisig"), 1);
    QCOMPARE(updateWindows().size(), 0);
    QCOMPARE(client->platform.messageBoxes.size(), 0);
    QVERIFY(!fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice")));
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.zip")));
    // The next instruction may start a new run.
    shelf->Publish("/d/player.zip", player);
    instruct(shelf->Url("/d/player.zip"), QString());
    QVERIFY(handedOver());
    QCOMPARE(updateWindows().size(), 1);
}

// Rows measured against the offered 1.184 and a running 1.183. The version, role and missing-field
// rows are refused from the signature alone, so the package is never fetched. In the two size rows
// the signature matches, and the package is fetched once and then cut off.
void TestAutoUpdate::hostileReleases_data() {
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qint64>("signedSize"); // -1: the package's
    QTest::addColumn<QByteArray>("extra");  // served after the package
    QTest::addColumn<bool>("fetched");      // the package itself is asked for (once)
    QTest::newRow("older signed version") << "player"
                                          << "1.182" << qint64(-1) << QByteArray() << false;
    QTest::newRow("same version") << "player"
                                  << "1.183" << qint64(-1) << QByteArray() << false;
    QTest::newRow("updater package offered as player") << "updater"
                                                       << "1.184" << qint64(-1) << QByteArray() << false;
    // An empty role selects a plain signature whose trusted comment has only a timestamp and a
    // file name.
    QTest::newRow("missing fields") << ""
                                    << "" << qint64(-1) << QByteArray() << false;
    QTest::newRow("signed size smaller than the body") << "player"
                                                       << "1.184" << qint64(1000) << QByteArray() << true;
    QTest::newRow("a body far past the signed size")
        << "player"
        << "1.184" << qint64(-1) << QByteArray(8 * 1024 * 1024, 'e') << true;
}

// Each: nothing is installed or handed over, the client runs on, no notice, and the same release offered again
// is not fetched again.
void TestAutoUpdate::hostileReleases() {
    QFETCH(QString, role);
    QFETCH(QString, version);
    QFETCH(qint64, signedSize);
    QFETCH(QByteArray, extra);
    QFETCH(bool, fetched);
    // Served chunked, so the body's length is known only as it arrives; the extra bytes follow the
    // real package.
    shelf->server.scriptChunked("/d/player.zip", player + extra);
    const QByteArray signature = role.isEmpty()
                                     ? PlainSignature(shelf->key, player, "timestamp:1700000000\tfile:player.zip")
                                     : shelf->Signature(player, "player.zip", role, version, signedSize);
    shelf->server.script("/d/player.zip.minisig", signature);
    startClient();
    // Offered again and again (an offer during a run is ignored) until a second run has read the signature.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            instruct(shelf->Url("/d/player.zip"), QStringLiteral("none"));
            return shelf->server.answered("/d/player.zip.minisig") >= 2;
        }(),
        60000);
    // A run that was cut off may have left its window, but only hidden.
    QTRY_VERIFY_WITH_TIMEOUT(updateWindows().isEmpty() || !updateWindows().last()->isVisible(), 30000);
    QCOMPARE(shelf->server.answered("/d/player.zip"), fetched ? 1 : 0);
    QVERIFY(updateWindows().size() <= 1);
    QCOMPARE(client->platform.messageBoxes.size(), 0);
    QCOMPARE(client->platform.started.size(), 0);
    QCOMPARE(ended->size(), 0);
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.zip")));
}

// A release whose label is newer than the client inside it: once the updater has installed it, the client
// (still older than the label) is offered it again at every check and leaves it alone.
void TestAutoUpdate::anInstalledReleaseOfferedAgainIsLeftAlone() {
    shelf->Publish("/d/player.zip", player);
    const QByteArray signature = shelf->Signature(player, "player.zip");
    QVERIFY(ReleaseLedger::Record(
        AppDir(), ReleaseLedger::ReleaseName("1.184", TPackageSignature(shelf->KeyLine(), signature).SignedPart()),
        ReleaseLedger::kInstalled));
    startClient();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            instruct(shelf->Url("/d/player.zip"), QString());
            return shelf->server.answered("/d/player.zip.minisig") >= 2;
        }(),
        60000);
    QCOMPARE(shelf->server.answered("/d/player.zip"), 0);
    QCOMPARE(updateWindows().size(), 0);
    QCOMPARE(ended->size(), 0);
}

// The fake platform refuses to start programs, so the hand-over fails. The notice only appears
// once the clock has passed the window's least time, hence waitAdvancing.
void TestAutoUpdate::withoutAWorkingUpdaterTheClientRunsOn() {
    shelf->Publish("/d/player.zip", player);
    client->platform.programsStart = false;
    startClient();
    instruct(shelf->Url("/d/player.zip"), QString());
    // The client keeps running and removes update.zip.
    QVERIFY(waitAdvancing([] { return fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice")) != nullptr; }));
    QCOMPARE(ended->size(), 0);
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.zip")));
    QVERIFY(!updateWindows()[0]->isVisible());
    // Not tried again.
    QVERIFY(!instruct(shelf->Url("/d/player.zip"), QString()));
    QCOMPARE(shelf->server.answered("/d/player.zip"), 1);
}

// The config has no updatekey line. The client shows the notice in place of the version check: no
// update thread is made and /client.aspx is never asked.
void TestAutoUpdate::withoutAKeyNoUpdateRuns() {
    client->writeConfig({QStringLiteral("first=1")});
    // A scripted answer pointing at port 1, which is never used because the version check is never
    // made.
    client->server.script(QStringLiteral("/client.aspx"), "http://127.0.0.1:1/p.zip`none`1.184");
    client->start();
    QVERIFY(client->waitForHost());
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice")), 30000);
    QVERIFY(fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice"))->text().contains("公钥"));
    QVERIFY(!fmkelomain->findChild<TUpdateThread*>()); // the notice comes in place of the version check
    QCOMPARE(client->server.answered(QStringLiteral("/client.aspx")), 0);
}

// On loopback the packages arrive in a blink: the window still stays up long enough to be read.
void TestAutoUpdate::theUpdateWindowStaysLongEnoughToRead() {
    shelf->Publish("/d/player.zip", player);
    startClient();
    TUpdateResult result;
    QVERIFY(waitForEnd(instruct(shelf->Url("/d/player.zip"), QString()), &result));
    QCOMPARE(result.state, TUpdateState::HandOver);
    QCOMPARE(updateWindows().size(), 1);
    QVERIFY(QFile::exists(AppDir() + QStringLiteral("update.zip")));
    QCOMPARE(ended->size(), 0);
    client->platform.advance(2999);
    QCOMPARE(ended->size(), 0);
    QVERIFY(updateWindows()[0]->isVisible());
    client->platform.advance(1);
    QCOMPARE(ended->size(), 1);
    QCOMPARE(client->platform.started.size(), 1);
}

// No room on the disk: nothing is fetched and the release is not marked as failed, so it is tried again later.
void TestAutoUpdate::aFullDiskIsNotTheReleasesFault() {
    shelf->Publish("/d/player.zip", player);
    auto info = std::make_unique<TUpDateInfo>();
    info->isplayer = true;
    info->PlayerUrl = shelf->Url("/d/player.zip");
    info->Version = QStringLiteral("1.184");
    TAutoUpdate run(std::move(info), shelf->KeyLine(), QStringLiteral("1.183"));
    QSignalSpy finished(&run, &TAutoUpdate::Finished);
    QSignalSpy started(&run, &TAutoUpdate::TransferStarts);
    // Half of qint64's maximum is more free space than any disk reports, so the space check fails
    // before any transfer.
    run.ReserveBytes = std::numeric_limits<qint64>::max() / 2;
    run.StartWork();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 60000);
    // MachineFailed: no TransferStarts, the package never asked for, no update.release, and no
    // release recorded, so a later check may try it again.
    QCOMPARE(finished.first().at(0).value<TUpdateResult>().state, TUpdateState::MachineFailed);
    QCOMPARE(started.size(), 0);
    QCOMPARE(shelf->server.answered("/d/player.zip"), 0);
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.release")));
    QCOMPARE(ReadFile(AppDir() + QStringLiteral("update.releases")), QByteArray());
}

// updateNow clicks the button; otherwise codesCome decides how the open tasks end.
void TestAutoUpdate::openTasksHoldTheUpdate_data() {
    QTest::addColumn<bool>("updateNow"); // else the tasks end
    QTest::addColumn<bool>("codesCome"); // the tasks end with their codes, their numbers still held; else released
    QTest::newRow("the user updates now") << true << false;
    QTest::newRow("the tasks are released") << false << false;
    QTest::newRow("the codes come") << false << true;
}

// Tasks an update handed over come back without a question; an update found while they are open waits until
// they end or the user asks for it, and hands the open ones over again.
void TestAutoUpdate::openTasksHoldTheUpdate() {
    QFETCH(bool, updateNow);
    QFETCH(bool, codesCome);
    {
        THistoryStore store(AppDir() + QStringLiteral("history.db"));
        QVERIFY(store.Available());
        for (int i = 1; i <= 2; ++i) {
            THistoryTask task;
            task.key = QStringLiteral("past%1").arg(i);
            task.account = QStringLiteral("demo");
            task.pid = QStringLiteral("1001");
            task.project = QStringLiteral("淘宝");
            task.mobile = QStringLiteral("1380000000%1").arg(i);
            task.startedMs = client->platform.wall - 30'000;
            store.TaskStarted(task);
        }
    }
    // Makes the two history tasks come back as handed over, with no question asked.
    QVERIFY(WriteFile(AppDir() + QStringLiteral("update.tasks"), "demo\n"));
    shelf->Publish("/d/player.zip", player);
    client->writeConfig(
        {QStringLiteral("first=1"), QStringLiteral("firsttip=1"), QStringLiteral("updatekey=") + shelf->KeyLine()});
    client->server.script(QStringLiteral("getfavpro"), "0\r\n");
    client->start();
    ended = std::make_unique<QSignalSpy>(fmkelomain, &Tfmkelomain::Ended);
    QVERIFY(client->signIn());
    // Both tasks come back as frames without a message box, and update.tasks is consumed.
    QTRY_COMPARE_WITH_TIMEOUT(fmkelomain->objfmcode->Frames().size(), 2, 30000);
    QCOMPARE(client->platform.messageBoxes.size(), 0); // no question
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.tasks")));

    // The run finishes but holds: an UpdateNow button and an UpdateReady label, no visible window,
    // and still no end after 5 s of fake clock.
    QVERIFY(waitForEnd(instruct(shelf->Url("/d/player.zip"), QString())));
    QVERIFY(fmkelomain->findChild<QPushButton*>(QStringLiteral("UpdateNow")));
    QVERIFY(fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateReady"))->text().contains("新版本"));
    QVERIFY(updateWindows().isEmpty() || !updateWindows().last()->isVisible());
    client->platform.advance(5000);
    QCOMPARE(ended->size(), 0);
    // Asking now hands over and writes update.tasks again, naming the account so the open tasks
    // return after the update.
    if (updateNow) {
        QTest::mouseClick(fmkelomain->findChild<QPushButton*>(QStringLiteral("UpdateNow")), Qt::LeftButton);
        QVERIFY(handedOver());
        QCOMPARE(ReadFile(AppDir() + QStringLiteral("update.tasks")), QByteArray("demo\n"));
    } else if (codesCome) {
        client->server.script(QStringLiteral("ReleaseMobile"), "OK");
        client->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|验证码4321");
        QVERIFY(handedOver());
        QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.tasks")));
        // Nothing to hand over, yet the numbers were held: they are given back as at the end of the program.
        const auto releases = client->server.requestsOf(QStringLiteral("ReleaseMobile"));
        QCOMPARE(releases.size(), 1);
        QCOMPARE(releases[0].params.value(QStringLiteral("mobile")), QString()); // all of them
        QCOMPARE(fmkelomain->objfmcode->HeldNumbers(), 0);
    } else {
        // Ending the frames as Released also lets the update through, and no update.tasks is left.
        fmkelomain->objfmcode->DelAllFrames(TTaskOutcome::Released);
        QVERIFY(handedOver());
        QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.tasks")));
    }
    // Whichever way the tasks ended, the update window is shown and no message box was asked.
    QVERIFY(updateWindows().last()->isVisible());
    QCOMPARE(client->platform.messageBoxes.size(), 0);
}

// The scope guard sets the flag back even when a check returns early, so later tests see a normal
// copy.
void TestAutoUpdate::anInstalledCopyLeavesUpdatesToThePackageManager() {
    SetPointedInstalled(true);
    const auto back = qScopeGuard([] { SetPointedInstalled(false); });
    shelf->Publish("/d/player.zip", player);
    // Even with a version answer scripted, the notice comes in place of the check: no update
    // thread, no request for /client.aspx or for the signature.
    startClient(shelf->Url("/d/player.zip").toUtf8() + "`none`1.184");
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice")), 30000);
    QVERIFY(fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice"))->text().contains("软件包管理器"));
    QVERIFY(!fmkelomain->findChild<TUpdateThread*>());
    QCOMPARE(client->server.answered(QStringLiteral("/client.aspx")), 0);
    QCOMPARE(shelf->server.answered("/d/player.zip.minisig"), 0);
}

// Each failure kind and the exact status line it must produce.
void TestAutoUpdate::anUnfinishedDownloadSaysWhy_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("the package is gone") << "404"
                                         << "无法自动升级：服务器出错（HTTP 404）";
    QTest::newRow("its host refuses") << "refused"
                                      << "无法自动升级：无法连接服务器";
    QTest::newRow("its host's certificate is not trusted") << "certificate"
                                                           << "无法自动升级：服务器证书无效";
}

// The signature was accepted and the package does not come: the window goes and the status line says why.
void TestAutoUpdate::anUnfinishedDownloadSaysWhy() {
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    shelf->Publish("/d/player.zip", player);
    std::unique_ptr<TestCa> ca;
    std::unique_ptr<ScriptedServer> elsewhere;
    if (kind == "404") {
        shelf->server.script("/d/player.zip", "not found", "text/plain", 404);
    } else if (kind == "refused") {
        elsewhere = std::make_unique<ScriptedServer>();
        const QString gone = elsewhere->baseUrl() + QStringLiteral("player.zip");
        elsewhere.reset(); // nothing listens there any more
        shelf->server.redirect("/d/player.zip", gone);
    } else {
        ca = std::make_unique<TestCa>();
        QVERIFY(ca->valid());
        elsewhere = std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca->certFile(), ca->keyFile()});
        elsewhere->script("/player.zip", player, "application/zip");
        shelf->server.redirect("/d/player.zip", elsewhere->baseUrl() + QStringLiteral("player.zip"));
    }
    startClient();
    TUpdateResult result;
    QVERIFY(waitForEnd(instruct(shelf->Url("/d/player.zip"), QString()), &result));
    // The signature was accepted, so the window was shown, and now it is hidden. The notice text
    // must match exactly, with no message box, no end and no update.zip.
    QCOMPARE(result.state, TUpdateState::Unfinished);
    QVERIFY(!updateWindows()[0]->isVisible());
    QLabel* label = fmkelomain->findChild<QLabel*>(QStringLiteral("UpdateNotice"));
    QVERIFY(label);
    QCOMPARE(label->text(), notice);
    QCOMPARE(client->platform.messageBoxes.size(), 0);
    QCOMPARE(ended->size(), 0);
    QVERIFY(!QFile::exists(AppDir() + QStringLiteral("update.zip")));
}

// QTEST_MAIN gives the test a full QApplication, which the main window and its update windows
// need.
QTEST_MAIN(TestAutoUpdate)
#include "tst_autoupdate.moc"
