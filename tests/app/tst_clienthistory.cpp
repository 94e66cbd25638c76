// The client with its history file: open tasks offered after sign-in, the notice of a new code, the history
// window, and a history file that cannot be used.
#include "clientfixture.h"
#include "clockstep.h"
#include "framecode.h"
#include "framemob.h"
#include "frmhistory.h"
#include "frmmain.h"
#include "historystore.h"
#include "session.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTableWidget>
#include <QTest>

namespace {

// One task of an earlier run. ageMs is subtracted from the fixture's wall clock to give the start
// time. outcome is a TTaskOutcome as an int; Open leaves the task unended.
struct PastTask {
    QString account;
    QString mobile;
    qint64 ageMs;
    int outcome;
};

// Reads the frame's lblleft label, which must exist.
QString leftOf(Tframemob* frame) {
    return frame->findChild<QLabel*>(QStringLiteral("lblleft"))->text();
}

// The frame's whole height inside the task area's view.
bool inView(Tframemob* frame) {
    // Maps the frame's top-left corner into the scroll area's viewport. A frame only partly
    // scrolled into view counts as not in view.
    auto* area = fmkelomain->objfmcode->findChild<QScrollArea*>(QStringLiteral("sbbox"));
    const QRect shown(frame->mapTo(area->viewport(), QPoint(0, 0)), frame->size());
    return area->viewport()->rect().contains(shown);
}

} // namespace

// Lets a QList<PastTask> be a QTest data column.
Q_DECLARE_METATYPE(PastTask)

class TestClientHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void restore_data();
    void restore();
    void declinedRestoreIsNotOfferedAgain();
    void codeNotice_data();
    void codeNotice();
    void noticeClickBringsUpTheFrame_data();
    void noticeClickBringsUpTheFrame();
    void historyWindow();
    void exportHasEveryMatchingRow();
    void unusableHistoryFile_data();
    void unusableHistoryFile();

private:
    // Tasks of an earlier run, written into the client's history file before it starts.
    void writePast(const QList<PastTask>& tasks);
    void startAndSignIn(const QStringList& config = {});
    QList<Tframemob*> frames() const { return fmkelomain->objfmcode->Frames(); }
    std::unique_ptr<ClientFixture> client;
};

// A fresh fixture for each test function and each data row, so the history file, the config and
// the server scripts never carry over from one case to the next.
void TestClientHistory::init() {
    client = std::make_unique<ClientFixture>();
}

void TestClientHistory::cleanup() {
    client.reset();
}

// Keys are past1, past2, … in list order. historyWindow relies on these keys to attach an SMS and
// a send. A task with any outcome other than Open is ended one second before the wall clock.
void TestClientHistory::writePast(const QList<PastTask>& tasks) {
    // Opens the same history.db the client will use. The store closes when this function returns,
    // before the client starts.
    THistoryStore store(client->dir.filePath(QStringLiteral("history.db")));
    QVERIFY(store.Available());
    int n = 0;
    for (const PastTask& past : tasks) {
        THistoryTask task;
        task.key = QStringLiteral("past%1").arg(++n);
        task.account = past.account;
        task.pid = QStringLiteral("1001");
        task.project = QStringLiteral("淘宝");
        task.mobile = past.mobile;
        task.startedMs = client->platform.wall - past.ageMs;
        store.TaskStarted(task);
        if (past.outcome != int(TTaskOutcome::Open))
            store.TaskEnded(task.key, TTaskOutcome(past.outcome), client->platform.wall - 1000);
    }
}

// first, firsttip and codetime are always set, and the caller's settings are added after them.
// getfavpro is answered with a count of 0 and no project lines.
void TestClientHistory::startAndSignIn(const QStringList& config) {
    client->writeConfig(
        QStringList{QStringLiteral("first=1"), QStringLiteral("firsttip=1"), QStringLiteral("codetime=1")} + config);
    client->server.script(QStringLiteral("getfavpro"), "0\r\n");
    client->start();
    QVERIFY(client->signIn());
    // The requests of the sign-in are over: the wait window comes and goes no more, nor hands the focus back.
    QTRY_VERIFY(fmkelomain->objfmcode->FavouritesLoaded());
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
}

void TestClientHistory::restore_data() {
    QTest::addColumn<QList<PastTask>>("past");
    QTest::addColumn<QStringList>("restored"); // the numbers, newest frame first
    QTest::addColumn<QStringList>("left");
    const QString demo = QStringLiteral("demo");
    const int open = int(TTaskOutcome::Open);
    // Remaining time is five minutes less the task's age, and frames are listed newest first. The
    // 60 s task shows 4:00 (300 − 60 = 240 s) and the 120 s task shows 3:00.
    QTest::newRow("two open tasks") << QList<PastTask>{{demo, "13800000001", 120'000, open},
                                                       {demo, "13800000002", 60'000, open}}
                                    << QStringList{"13800000002", "13800000001"}
                                    << QStringList{"剩余 4:00", "剩余 3:00"};
    // An age of 300 001 ms is one millisecond past five minutes, so that task is dropped. The 10 s
    // task shows 4:50.
    QTest::newRow("older than five minutes")
        << QList<PastTask>{{demo, "13800000001", 300'001, open}, {demo, "13800000002", 10'000, open}}
        << QStringList{"13800000002"} << QStringList{"剩余 4:50"};
    QTest::newRow("another account's") << QList<PastTask>{{QStringLiteral("other"), "13800000001", 10'000, open}}
                                       << QStringList{} << QStringList{};
    QTest::newRow("ended ones") << QList<PastTask>{{demo, "13800000001", 10'000, int(TTaskOutcome::Released)},
                                                   {demo, "13800000002", 10'000, int(TTaskOutcome::CodeReceived)}}
                                << QStringList{} << QStringList{};
}

void TestClientHistory::restore() {
    QFETCH(QList<PastTask>, past);
    QFETCH(QStringList, restored);
    QFETCH(QStringList, left);
    writePast(past);
    startAndSignIn();
    QStringList asked;
    for (const auto& box : std::as_const(client->platform.messageBoxes))
        asked.append(box.text);
    // A single question naming the count is asked, and only when there is something to restore.
    QCOMPARE(asked, restored.isEmpty()
                        ? QStringList{}
                        : QStringList{QStringLiteral("上次还有%1个号码未完成，是否恢复？").arg(restored.size())});
    QStringList numbers, times;
    for (Tframemob* frame : frames()) {
        numbers.append(frame->Mobile());
        times.append(leftOf(frame));
    }
    QCOMPARE(numbers, restored);
    QCOMPARE(times, left);
    // Restored frames poll again under this sign-in.
    QVERIFY(StepClock(client->platform, 1000));
    QVERIFY(WaitForRequests());
    QCOMPARE(client->server.requestsOf(QStringLiteral("getVcodeAndHoldMobilenum")).size(), restored.size());
}

void TestClientHistory::declinedRestoreIsNotOfferedAgain() {
    writePast({{QStringLiteral("demo"), QStringLiteral("13800000001"), 10'000, int(TTaskOutcome::Open)}});
    // The first message box, the restore question, is answered with Cancel.
    client->platform.answers = {kIdCancel};
    startAndSignIn();
    QCOMPARE(client->platform.messageBoxes.size(), 1);
    QVERIFY(frames().isEmpty());
    // Signed out and in again: nothing left to offer.
    fmkelomain->N12Click();
    QVERIFY(client->signIn());
    QCOMPARE(client->platform.messageBoxes.size(), 1);
}

void TestClientHistory::codeNotice_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("noticed");
    QTest::newRow("active window") << "active"
                                   << "codenotice=1" << false;
    QTest::newRow("in the tray") << "hidden"
                                 << "codenotice=1" << true;
    QTest::newRow("another window active") << "inactive"
                                           << "codenotice=1" << true;
    QTest::newRow("minimised") << "minimised"
                               << "codenotice=1" << true;
    QTest::newRow("notices off") << "hidden"
                                 << "codenotice=0" << false;
}

void TestClientHistory::codeNotice() {
    QFETCH(QString, window);
    QFETCH(QString, setting);
    QFETCH(bool, noticed);
    writePast({{QStringLiteral("demo"), QStringLiteral("13800000001"), 10'000, int(TTaskOutcome::Open)}});
    client->platform.tray = false; // notices through the desktop's notification service, where they are seen
    startAndSignIn({setting});
    QCOMPARE(frames().size(), 1);
    // A plain window that takes the focus in the "inactive" row. It is declared outside the
    // branches so it stays shown until the check is done.
    QWidget other;
    if (window == QLatin1String("active")) {
        QTRY_VERIFY(fmkelomain->isActiveWindow());
    } else if (window == QLatin1String("hidden")) {
        fmkelomain->hide();
    } else if (window == QLatin1String("minimised")) {
        fmkelomain->showMinimized();
    } else {
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    client->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|【淘宝】您的验证码是 482913");
    // Steps the fake clock until the frame's task holds an SMS. Only after that are notices
    // counted.
    QVERIFY(StepClockUntil(client->platform, [this] { return !frames().first()->Task()->Sms().isEmpty(); }));
    QCOMPARE(client->platform.notices.size(), noticed ? 1 : 0);
    if (noticed) {
        QCOMPARE(client->platform.notices.first().title, QStringLiteral("收到验证码 482913"));
        QCOMPARE(client->platform.notices.first().text, QStringLiteral("淘宝  13800000001  验证码：482913"));
    }
}

void TestClientHistory::noticeClickBringsUpTheFrame_data() {
    QTest::addColumn<bool>("tray");
    QTest::newRow("tray message") << true;
    QTest::newRow("desktop notice") << false;
}

void TestClientHistory::noticeClickBringsUpTheFrame() {
    QFETCH(bool, tray);
    QList<PastTask> past;
    for (int n = 0; n < 8; ++n) // more frames than the task area shows
        past.append({QStringLiteral("demo"), QStringLiteral("1380000000%1").arg(n), 10'000 + n, 0});
    writePast(past);
    client->platform.tray = tray;
    startAndSignIn();
    QCOMPARE(frames().size(), 8);
    Tframemob* oldest = frames().last();
    // The oldest frame must start out of view; otherwise scrolling to it could not be seen.
    QVERIFY(!inView(oldest));
    fmkelomain->hide();
    client->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|验证码 4321");
    // Every frame polls the same script, so all eight receive a code. The wait ends once the
    // oldest has its code.
    QVERIFY(StepClockUntil(client->platform, [oldest] { return !oldest->Task()->Sms().isEmpty(); }));
    if (tray) {
        QVERIFY(client->platform.notices.isEmpty());
        // Codes that come close together share the one balloon a tray shows, newest first.
        QCOMPARE(fmkelomain->LastTrayTitle, QStringLiteral("8个验证码"));
        // Four line breaks means five lines in the balloon text, even though eight codes came.
        QCOMPARE(fmkelomain->LastTrayText.count(u'\n'), 4);
        QVERIFY(fmkelomain->LastTrayText.startsWith(QStringLiteral("淘宝  1380000000")));
        Q_EMIT fmkelomain->TrayIcon1->messageClicked(); // the latest notice: the last frame to get its code
    } else {
        // The desktop service gets one notice per code. Clicking the notice for the oldest frame
        // should scroll that frame into view.
        QTRY_COMPARE_WITH_TIMEOUT(client->platform.notices.size(), 8, 20000);
        for (const auto& notice : std::as_const(client->platform.notices)) {
            if (notice.text.contains(oldest->Mobile()))
                notice.clicked();
        }
    }
    QVERIFY(fmkelomain->isVisible());
    // Only the desktop notice path is checked for scrolling. After a tray click, the check is only
    // that the window shows again.
    if (!tray)
        QVERIFY(inView(oldest));
}

void TestClientHistory::historyWindow() {
    // past1 and past2 are demo's tasks. past3 belongs to another account and must not be listed.
    writePast({{QStringLiteral("demo"), QStringLiteral("13800000001"), 400'000, int(TTaskOutcome::Released)},
               {QStringLiteral("demo"), QStringLiteral("13900000002"), 500'000, int(TTaskOutcome::BudgetOver)},
               {QStringLiteral("other"), QStringLiteral("13700000003"), 450'000, int(TTaskOutcome::Released)}});
    {
        // Scoped so that this store is closed before the client opens the file.
        THistoryStore store(client->dir.filePath(QStringLiteral("history.db")));
        // The SMS arrives one second after past1 started and carries the code 482913, which the
        // copy and the CSV checks below expect.
        store.SmsReceived(QStringLiteral("past1"),
                          {client->platform.wall - 399'000, QStringLiteral("验证码 482913"), QStringLiteral("482913")});
        // past2 gets a send to 10690000 with the text TD. The search further down finds this row
        // by its number.
        store.SendSubmitted(QStringLiteral("past2"), QStringLiteral("10690000"), QStringLiteral("TD"),
                            client->platform.wall - 499'000);
    }
    startAndSignIn();
    auto* menu = fmkelomain->findChild<QMenu*>(QStringLiteral("N1"));
    QAction* entry = fmkelomain->findChild<QAction*>(QStringLiteral("N17"));
    QVERIFY(menu->actions().contains(entry));
    QCOMPARE(entry->text(), QStringLiteral("历史记录"));
    entry->trigger();
    QTRY_VERIFY(fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible());
    Tfmhistory* window = fmkelomain->fmhistory;
    QCOMPARE(window->objectName(), QStringLiteral("fmhistory"));
    // Cascaded from the main window, not over it; kept on the 800-pixel test screen, which leaves no room to the
    // right, so only downwards here.
    QVERIFY(window->x() >= fmkelomain->x() && window->y() > fmkelomain->y());
    QVERIFY(window->screen()->availableGeometry().contains(window->geometry()));
    // The signed-in account's rows only: another account's codes do not show by default.
    QCOMPARE(window->findChild<QComboBox*>(QStringLiteral("cboaccount"))->currentText(), QStringLiteral("demo"));
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("tbhistory"));
    // Two rows, for demo's two tasks. past1 (400 s old) comes before past2 (500 s old), so rows
    // run newest first.
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->item(0, Tfmhistory::kColMobile)->text(), QStringLiteral("13800000001"));
    QCOMPARE(table->item(0, Tfmhistory::kColOutcome)->text(), QStringLiteral("已释放"));
    // "390000" matches only 13900000002.
    QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("edtsearch")), QStringLiteral("390000"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, Tfmhistory::kColMobile)->text(), QStringLiteral("13900000002"));
    // An SMS sent from the number: recipient, text and state.
    QCOMPARE(table->item(0, Tfmhistory::kColSms)->text(), QStringLiteral("发往 10690000：TD"));
    QCOMPARE(table->item(0, Tfmhistory::kColOutcome)->text(), QStringLiteral("发送中"));
    window->findChild<QLineEdit*>(QStringLiteral("edtsearch"))->clear();
    // One click on a code copies it, with the usual notice.
    client->platform.messageBoxes.clear();
    // With the search cleared, row 0 is again 13800000001, the row that holds the code.
    const QRect cell = table->visualItemRect(table->item(0, Tfmhistory::kColCode));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("482913"));
    QCOMPARE(client->platform.messageBoxes.size(), 1);
    QCOMPARE(client->platform.messageBoxes.first().text, QStringLiteral("482913 验证码已复制"));
    // The rows shown go to the CSV file.
    QVERIFY(window->ExportPath().startsWith(QDir::homePath() + u'/')); // the documents folder
    const QString csv = client->dir.filePath(QStringLiteral("export.csv"));
    // The return value is the number of rows written: the two shown.
    QCOMPARE(window->ExportCsv(csv), qsizetype(2));
    QCOMPARE(QFileInfo(window->ExportPath()).dir(), QDir(client->dir.path())); // then the last one used
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with a UTF-8 byte order mark, and CRLF line endings give three line ends:
    // the heading plus two rows.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QCOMPARE(bytes.count("\r\n"), 3);
    QVERIFY(QString::fromUtf8(bytes).contains(QStringLiteral(",淘宝,13800000001,482913,验证码 482913,")));
    // A sign-out takes the account's rows off the screen.
    fmkelomain->findChild<QAction*>(QStringLiteral("N12"))->trigger();
    // Signing out destroys the history window, leaving fmhistory null.
    QTRY_VERIFY(!fmkelomain->fmhistory);
}

void TestClientHistory::exportHasEveryMatchingRow() {
    QList<PastTask> past;
    // kShownRows + 5 numbers of the form 139 plus eight zero-padded digits (n = 3 gives
    // 13900000003), then one 138 number, for kShownRows + 6 rows in all.
    for (int n = 0; n < Tfmhistory::kShownRows + 5; ++n)
        past.append({QStringLiteral("demo"), QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0')), 400'000 + n,
                     int(TTaskOutcome::Released)});
    past.append({QStringLiteral("demo"), QStringLiteral("13800000001"), 400'000, int(TTaskOutcome::Released)});
    writePast(past);
    startAndSignIn();
    fmkelomain->N17Click();
    QTRY_VERIFY(fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible());
    Tfmhistory* window = fmkelomain->fmhistory;
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("tbhistory"));
    // The table stops at kShownRows, but the export below writes every matching row, not just the
    // shown ones.
    QCOMPARE(table->rowCount(), Tfmhistory::kShownRows); // the newest
    const QString csv = client->dir.filePath(QStringLiteral("all.csv"));
    QCOMPARE(window->ExportCsv(csv), qsizetype(Tfmhistory::kShownRows + 6));
    window->findChild<QLineEdit*>(QStringLiteral("edtsearch"))->setText(QStringLiteral("139"));
    // The search "139" leaves out 13800000001. The file is overwritten, so it then holds
    // kShownRows + 5 rows plus the heading.
    QCOMPARE(window->ExportCsv(csv), qsizetype(Tfmhistory::kShownRows + 5)); // the search's rows only
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), Tfmhistory::kShownRows + 6); // and the heading
}

void TestClientHistory::unusableHistoryFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("notice");
    QTest::newRow("cannot be opened") << "folder"
                                      << "历史记录已关闭";
    QTest::newRow("corrupt") << "corrupt"
                             << "历史记录文件已损坏";
}

void TestClientHistory::unusableHistoryFile() {
    QFETCH(QString, kind);
    QFETCH(QString, notice);
    const QString path = client->dir.filePath(QStringLiteral("history.db"));
    if (kind == QLatin1String("folder")) {
        // A folder at the file's path means history.db cannot be opened as a file. The other row
        // fills the file with 8192 bytes of 'x' so it is not a readable store.
        QVERIFY(QDir(client->dir.path()).mkdir(QStringLiteral("history.db")));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    startAndSignIn();
    // Exactly one notice label. The second sign-in below must not add another.
    QList<QLabel*> labels = fmkelomain->statusBar()->findChildren<QLabel*>(QStringLiteral("HistoryNotice"));
    QCOMPARE(labels.size(), 1);
    QVERIFY2(labels.first()->text().startsWith(notice), qPrintable(labels.first()->text()));
    // Never cut off at the window's edge (shortened in the middle instead, all of it in its tool tip), beside the
    // other notice of a client without an update key.
    QStatusBar* bar = fmkelomain->statusBar();
    // Waits until the status bar is laid out to the window's width before any notice is measured.
    QTRY_COMPARE(bar->width(), fmkelomain->width());
    for (QLabel* notice : {labels.first(), bar->findChild<QLabel*>(QStringLiteral("UpdateNotice"))}) {
        QVERIFY(notice);
        // The right edge must lie inside the bar and the label must be at least 100 px wide. A
        // label squeezed to nothing would also fail.
        QVERIFY2(
            notice->geometry().right() < bar->width() && notice->width() >= 100,
            qPrintable(
                QStringLiteral("%1 at %2, %3 wide").arg(notice->objectName()).arg(notice->x()).arg(notice->width())));
        QVERIFY(notice->toolTip().contains(notice->text()));
    }
    // The client works as before: the history window opens, a sign-out and a new sign-in ask nothing.
    fmkelomain->N17Click();
    QTRY_VERIFY(fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible());
    fmkelomain->N12Click();
    QVERIFY(client->signIn());
    QCOMPARE(fmkelomain->statusBar()->findChildren<QLabel*>(QStringLiteral("HistoryNotice")).size(), 1);
    QVERIFY(client->platform.messageBoxes.isEmpty());
    if (kind == QLatin1String("corrupt"))
        QCOMPARE(QDir(client->dir.path()).entryList({QStringLiteral("history.db.corrupt-*")}).size(), 1);
}

QTEST_MAIN(TestClientHistory)
#include "tst_clienthistory.moc"
