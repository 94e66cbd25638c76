/*
 * Qt Test cases for Tframemob, a widget that shows one TNumberTask, run against the fixture's
 * scripted HTTP server and its hand-moved clock. init builds a fresh PageFixture and
 * PluginRecorder for every case, and cleanup takes them down window first. makeFrame builds a task
 * for number 13800000001, hands it to a new frame in the shared window and starts it. Each case
 * scripts or holds answers by action name on f->server and moves f->platform directly or through
 * the StepClock helpers. It then checks the frame's widgets, the clipboard, the requests the
 * server saw and the plugin calls the recorder caught. The counting helpers read the server's
 * request log, so they count every request made since init.
 */
#include "clockstep.h"
#include "dllimport.h"
#include "framemob.h"
#include "pagefixture.h"
#include "pluginrecorder.h"
#include "readability.h"
#include "secondtick.h"
#include "serviceanswers.h"
#include "servicereach.h"
#include "windowaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QTextDocument>

// The task frame of one number against a scripted loopback service: polling, the SMS and its codes, the
// five-minute budget and its countdown, the request time limit, copying and the guide chain. Time passes on the test's
// clock only: each step fires what has come due, once the answers out have been handled.
class TestFramemob : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init before and cleanup after each test function, so every case starts with
    // its own fixture, recorder, settings and visible parent window.
    void init();
    void cleanup();
    void firstPollAddress();
    void singleFieldKeepsPolling();
    void smsEndsPolling();
    void lockKeepsReceiving();
    void hugeSms();
    void budgetEndsTask_data();
    void budgetEndsTask();
    void budgetEndsWhileAPollIsOut();
    void endedStatusIgnoresClicks_data();
    void endedStatusIgnoresClicks();
    void stalledServer();
    void answerAfterRemoval();
    void autoGetCodeOff();
    void projectTypes_data();
    void projectTypes();
    void copying_data();
    void copying();
    void keyboardCopying_data();
    void keyboardCopying();
    void stoppedServiceShownThenCleared();
    void stoppedServiceHoldingConnections_data();
    void stoppedServiceHoldingConnections();
    void hungServiceShownWithinSeconds();
    void guideChain();
    void recvList_data();
    void recvList();
    void emptyTextNotice();
    void contentEscaping_data();
    void contentEscaping();
    void delivered();
    void failedThenClick();
    void submissionFailed_data();
    void submissionFailed();
    void sendWaitsForPoll();
    void countdown_data();
    void countdown();
    void autoCopy_data();
    void autoCopy();
    void codeWithLettersUnderDigitsOnly();
    void readableInLightAndDark_data();
    void keyboardAndScreenReader();
    void namesRolesAndReadingOrder();
    void labelsWithoutTextDocument();
    void readableInLightAndDark();

private:
    // Builds a frame whose task has the two recipients 10690001 and 10690002; type 1 only sends
    // and type 2 both sends and polls, as projectTypes checks.
    Tframemob* makeSendFrame(int type);
    // The frame's task receives answer at its next poll.
    [[nodiscard]] bool receive(const QByteArray& answer);
    // Sets the SMS line and clicks the send button even when the text is empty, so the empty-text
    // notice can be reached.
    void typeAndSend(const QString& text);
    QPushButton* btnsend() const { return frame->findChild<QPushButton*>(QStringLiteral("btnsend")); }
    // Both counts come from the server's log of received requests, so a request that is held but
    // not yet answered is already counted.
    int sends() const { return f->server.requestsOf(kSend).size(); }
    int checks() const { return f->server.requestsOf(kStatus).size(); }
    QStringList notices(); // the notices shown since clearNotices()
    // Drops the recorder's pending calls as well as the log, so notices() afterwards holds only
    // what comes after this call.
    void clearNotices();

    // The defaults give a receive-only frame, not locked, with no recipients.
    Tframemob* makeFrame(bool block = false, int type = 0, const QString& recipients = QString());
    QLabel* lblget() const { return frame->findChild<QLabel*>(QStringLiteral("lblget")); }
    QLabel* lblleft() const { return frame->findChild<QLabel*>(QStringLiteral("lblleft")); }
    QPlainTextEdit* memo() const { return frame->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")); }
    // Texts of the code labels in the code strip, left to right, without the tip label; each text
    // carries two trailing spaces, as the expected values show.
    QStringList codes() const;
    int polls() const { return f->server.requestsOf(kPoll).size(); }

    // Action names as they appear after "action=" in the request target; the server scripts, holds
    // and counts requests by them.
    const QString kPoll = QStringLiteral("getVcodeAndHoldMobilenum");
    const QString kSend = QStringLiteral("sendSms");
    const QString kStatus = QStringLiteral("getSmsStatus");
    // Recreated for every case in init: the scripted server, the clock, the settings, the user,
    // the client and the account host all come from here.
    std::unique_ptr<PageFixture> f;
    // Each take() hands over the plugin calls made since the previous take(), as tab-separated
    // strings whose first field is the call's name.
    std::unique_ptr<PluginRecorder> recorder;
    // Parent of every frame made in a case; cleanup resets it first, so the frames go with it.
    std::unique_ptr<QWidget> window;
    // Turns null once the frame is deleted, which answerAfterRemoval relies on; a second makeFrame
    // call points it at the newer frame while the older one stays in the window.
    QPointer<Tframemob> frame;
    // Kept across notices() calls because each call drains the recorder; only clearNotices()
    // empties it.
    QStringList noticeLog;
};

// New fixture and recorder for every case, so scripts, holds and request logs never carry over
// from one case to the next.
void TestFramemob::init() {
    f = std::make_unique<PageFixture>();
    recorder = std::make_unique<PluginRecorder>();
    // A name and a token that must be escaped on the wire.
    f->user.user = QStringLiteral("张 san");
    f->user.token = QStringLiteral("tok&42");
    // A comma-separated list; every SMS scripted in these cases contains its first entry.
    f->sys.SetGetKey(QStringLiteral("验证码,校检码,激活码"));
    f->sys.SetGetCodeTime(1);
    window = std::make_unique<QWidget>();
    // The frame is resized to 680 wide inside this 700-pixel window, so the whole frame fits on
    // screen for the clicks and the grab.
    window->resize(700, 200);
    window->show();
}

void TestFramemob::cleanup() {
    // The frames go before held answers are released, so a released answer meets no frame.
    window.reset();
    f->server.release(); // what is held back is answered before the server goes
    recorder.reset();
    f.reset();
}

// Fixed pid, mobile and project, so request targets and copied numbers can be compared literally;
// block sets lock, which keeps a receive task polling after an SMS.
Tframemob* TestFramemob::makeFrame(bool block, int type, const QString& recipients) {
    THistoryTask spec;
    spec.pid = QStringLiteral("1001");
    spec.project = QStringLiteral("淘宝");
    spec.protype = type;
    spec.mobile = QStringLiteral("13800000001");
    spec.lock = block;
    spec.recvMobiles = recipients;
    auto* task = new TNumberTask(f->client, spec, &f->sys);
    frame = new Tframemob(task, window.get());
    frame->resize(680, frame->height());
    frame->show();
    // The task is started only after the frame is built and shown; with the default spreading, its
    // first poll falls between 500 and 1000 ms later.
    task->Start();
    return frame;
}

// Returns false if StepClockUntil gives up before the task's SMS list grows; callers wrap it in
// QVERIFY, so a lost answer fails the case instead of hanging it.
bool TestFramemob::receive(const QByteArray& answer) {
    const qsizetype before = frame->Task()->Sms().size();
    // The scripted answer stays in place for later polls too, so on a locked task the same SMS
    // would keep arriving.
    f->server.script(kPoll, answer);
    return StepClockUntil(f->platform, [&] { return frame->Task()->Sms().size() > before; });
}

QStringList TestFramemob::codes() const {
    QStringList out;
    // findChildren returns the labels in object order, which need not be the order the strip lays
    // them out in.
    QList<QLabel*> labels = frame->findChild<QWidget*>(QStringLiteral("pnlcode"))->findChildren<QLabel*>();
    labels.removeIf([](QLabel* l) { return l->objectName() == QLatin1String("lbltip"); });
    QLayout* strip = frame->findChild<QWidget*>(QStringLiteral("pnlcode"))->layout();
    // A label missing from the layout gets index -1 and so sorts to the front.
    std::sort(labels.begin(), labels.end(),
              [strip](QLabel* a, QLabel* b) { return strip->indexOf(a) < strip->indexOf(b); }); // left to right
    for (QLabel* l : labels)
        out.append(l->text());
    return out;
}

// Checks when the first poll fires and that every query value on its target is escaped on its own.
void TestFramemob::firstPollAddress() {
    f->server.script(kPoll, "OK");
    makeFrame();
    QCOMPARE(lblget()->text(), QStringLiteral("获取验证码"));
    f->platform.advance(499); // frames made together spread their first polls over the interval's second half
    QCOMPARE(lblget()->text(), QStringLiteral("获取验证码"));
    // 499 + 501 makes 1000 ms: by then the first poll has fired and the caption counts it, while
    // the request may still be travelling, hence the real-time wait that follows.
    f->platform.advance(501);
    QCOMPARE(lblget()->text(), QStringLiteral("第1次获取中"));
    // QTRY waits up to 20 s of real time for the loopback request; the test clock does not move
    // meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 1, 20000);
    // Every value on its own, the user name and token too.
    QCOMPARE(f->server.requestsOf(kPoll).first().target,
             QByteArray("/http.aspx?action=getVcodeAndHoldMobilenum&uid=%E5%BC%A0%20san&token=tok%2642"
                        "&pid=1001&mobile=13800000001"));
}

// A bare "OK" has no SMS field, so each second brings one more poll and the caption counts 1, 2,
// 3.
void TestFramemob::singleFieldKeepsPolling() {
    f->server.script(kPoll, "OK");
    makeFrame();
    for (int n = 1; n <= 3; ++n) {
        QVERIFY(StepClock(f->platform, 1000));
        QCOMPARE(lblget()->text(), QStringLiteral("第%1次获取中").arg(n));
    }
    // Lets the three requests reach the server before they are counted.
    QVERIFY(WaitForRequests());
    QCOMPARE(polls(), 3);
    QVERIFY(frame->Task()->Polling());
    QVERIFY(lblget()->isEnabled());
    QVERIFY(memo()->toPlainText().isEmpty());
}

// Only the first "|" ends the status: the rest is the SMS, inner "|" kept and CR LF dropped,
// giving "…请勿|泄露谢谢"; one SMS on an unlocked task ends polling after that single poll.
void TestFramemob::smsEndsPolling() {
    f->server.script(kPoll, "OK|您的验证码是 4321，请勿|泄露\r\n谢谢");
    makeFrame();
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(lblget()->text(), QStringLiteral("已获取"), 20000);
    QVERIFY(!lblget()->isEnabled());
    QCOMPARE(memo()->toPlainText(), QStringLiteral("您的验证码是 4321，请勿|泄露谢谢"));
    // The found code appears once in the strip, and the tip label is hidden because a code was
    // found.
    QCOMPARE(codes(), QStringList{QStringLiteral("4321  ")});
    QVERIFY(frame->findChild<QLabel*>(QStringLiteral("lbltip"))->isHidden());
    QVERIFY(!frame->Task()->Polling());
    QCOMPARE(polls(), 1);
}

// A locked task keeps polling after its first SMS: each new SMS becomes one more memo line and one
// more code label, oldest first.
void TestFramemob::lockKeepsReceiving() {
    f->server.script(kPoll, "OK|验证码1111");
    makeFrame(true);
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_VERIFY_WITH_TIMEOUT(!memo()->toPlainText().isEmpty(), 20000);
    f->server.script(kPoll, "OK|验证码2222");
    QVERIFY(StepClock(f->platform, 1000));
    // The second answer is scripted only after the first has been shown, so exactly two SMS
    // arrive.
    QTRY_VERIFY_WITH_TIMEOUT(memo()->toPlainText().endsWith(QStringLiteral("2222")), 20000);
    const QStringList lines = memo()->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first(), QStringLiteral("验证码1111"));
    const QStringList found = codes();
    QCOMPARE(found.size(), lines.size());
    QCOMPARE(found.first(), QStringLiteral("1111  ")); // the older on the left
    QCOMPARE(found.last(), QStringLiteral("2222  "));
    QVERIFY(lblget()->isEnabled());
    QVERIFY(frame->Task()->Polling()); // still polling
}

// The memo keeps kSmsKeptChars characters of the SMS and then a single ellipsis, U+2026, hence a
// size of kSmsKeptChars + 1.
void TestFramemob::hugeSms() {
    // An answer of a megabyte is cut to what an SMS can be, and shown at once.
    f->server.script(kPoll, "OK|验证码4321 " + QByteArray(1024 * 1024, 'x'));
    makeFrame();
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(lblget()->text(), QStringLiteral("已获取"), 20000);
    const QString shown = memo()->toPlainText();
    QCOMPARE(shown.size(), kSmsKeptChars + 1);
    QVERIFY(shown.startsWith(QStringLiteral("验证码4321 xxx")));
    QVERIFY(shown.endsWith(QChar(0x2026)));
    // The code is still found, since it sits at the very start of the kept text.
    QCOMPARE(codes(), QStringList{QStringLiteral("4321  ")});
}

void TestFramemob::budgetEndsTask_data() {
    QTest::addColumn<bool>("withSms");
    QTest::newRow("empty memo") << false;
    QTest::newRow("after an SMS, with lock") << true;
}

// withSms also sets lock, so in both rows the task is still polling when the budget runs out and
// the ending itself is what stops it.
void TestFramemob::budgetEndsTask() {
    QFETCH(bool, withSms);
    f->server.script(kPoll, withSms ? "OK|验证码5678" : "OK");
    makeFrame(withSms);
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    // Exactly one poll answered after one second, so the memo holds either nothing or exactly one
    // SMS when the budget ends.
    QCOMPARE(f->server.answered(kPoll), 1);
    QCOMPARE(memo()->toPlainText().isEmpty(), !withSms);
    f->platform.advance(TNumberTask::kBudgetMs); // the first tick from then on ends it
    QCOMPARE(lblget()->text(), QStringLiteral("任务已结束"));
    QVERIFY(!lblget()->isEnabled());
    // The ending is written into the memo as three lines, a rule, the ended caption and a rule;
    // with an empty memo they are its only lines.
    const QString rule = QStringLiteral("--------------------------");
    QStringList lines = memo()->toPlainText().split(u'\n');
    QCOMPARE(lines.mid(lines.size() - 3), (QStringList{rule, QStringLiteral("任务已结束"), rule}));
    if (!withSms)
        QCOMPARE(lines.size(), 3);
    QVERIFY(!frame->Task()->Polling());
}

// The clock reaches kBudgetMs - 2000 ms with the number kept, the poll slot is then held, and one
// more poll goes out about a second before the budget ends.
void TestFramemob::budgetEndsWhileAPollIsOut() {
    // The last poll of a kept number is still out when the five minutes end: its SMS is shown when it comes, and
    // the task stays ended (no more polls, one end).
    f->server.script(kPoll, "OK");
    makeFrame(true);
    QSignalSpy ended(frame->Task(), &TNumberTask::StateChanged);
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(StepClock(f->platform, TNumberTask::kBudgetMs - 3000));
    QVERIFY(WaitForRequests());
    f->server.hold(kPoll);
    const int before = polls();
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(polls(), before + 1, 20000);
    // The time is up while that poll is out: the next tick of the poll timer says so.
    for (int n = 0; n < 40 && lblget()->text() != QStringLiteral("任务已结束"); ++n)
        f->platform.advance(500);
    QCOMPARE(lblget()->text(), QStringLiteral("任务已结束"));
    QCOMPARE(ended.size(), 1);
    // The held poll is answered with an SMS only now, after the task ended; the memo must still
    // show it.
    f->server.script(kPoll, "OK|验证码5678");
    f->server.release();
    QTRY_VERIFY_WITH_TIMEOUT(memo()->toPlainText().contains(QStringLiteral("验证码5678")), 20000);
    QVERIFY(WaitForRequests());
    // Ten more seconds: no poll follows the late answer, and the ended caption and memo line
    // appear only once.
    f->platform.advance(10'000);
    QCOMPARE(polls(), before + 1);
    QVERIFY(!frame->Task()->Polling());
    QCOMPARE(lblget()->text(), QStringLiteral("任务已结束"));
    QCOMPARE(memo()->toPlainText().count(QStringLiteral("任务已结束")), 1);
    QCOMPARE(ended.size(), 1);
}

void TestFramemob::endedStatusIgnoresClicks_data() {
    QTest::addColumn<bool>("budgetSpent");
    QTest::addColumn<QString>("status");
    QTest::newRow("SMS received") << false << "已获取";
    QTest::newRow("task ended") << true << "任务已结束";
}

// In both rows the get-code label ends disabled; a click on it must not start a poll or change the
// caption or memo.
void TestFramemob::endedStatusIgnoresClicks() {
    QFETCH(bool, budgetSpent);
    QFETCH(QString, status);
    f->server.script(kPoll, budgetSpent ? "OK" : "OK|验证码5678");
    makeFrame();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    if (budgetSpent)
        f->platform.advance(TNumberTask::kBudgetMs);
    QCOMPARE(lblget()->text(), status);
    QVERIFY(!lblget()->isEnabled());
    const int before = polls();
    const QString memoText = memo()->toPlainText();
    // A real click arrives through the window, where the frame's filter sees it before Qt drops it.
    const QPoint at = lblget()->mapTo(window.get(), lblget()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    // Moves the clock by the re-arm time, so a poll the click might have started would have come
    // due.
    f->platform.advance(Timing().rearmMs);
    QCOMPARE(lblget()->text(), status);
    QVERIFY(!frame->Task()->Polling());
    QCOMPARE(polls(), before);
    QCOMPARE(memo()->toPlainText(), memoText);
}

// polls() counts requests the server received, PollCount() the poll timer's attempts; while the
// single request slot is held they drift apart.
void TestFramemob::stalledServer() {
    f->server.hold(kPoll);
    makeFrame();
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 1, 20000);
    // The poll timer's own retries cannot send while the slot is held (they only count): the request's time limit
    // frees it. Meanwhile the frame says that the service does not answer.
    f->platform.advance(Timing().rearmMs);
    QCOMPARE(frame->Task()->PollCount(), 2);
    // A poll that long without an answer, and no answer since: the user is told at once, not after the limit.
    QCOMPARE(lblget()->text(), TServiceReach::UnreachableText());
    f->platform.advance(Timing().requestLimitMs - Timing().rearmMs - 1);
    QCOMPARE(frame->Task()->PollCount(), 3);
    // The limit ends the held poll as failed; the 999 ms and then 1 ms steps pin the next attempt
    // to exactly 1000 ms after the failure.
    f->platform.advance(1); // the limit: a failed poll, the next one an interval later
    f->platform.advance(999);
    QCOMPARE(frame->Task()->PollCount(), 3);
    f->platform.advance(1);
    QCOMPARE(frame->Task()->PollCount(), 4);
    // That attempt is the second request the server sees, and it is held as well.
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 2, 20000);
    QCOMPARE(lblget()->text(), TServiceReach::UnreachableText());
    // Its answer clears it: the count shows again.
    f->server.script(kPoll, "OK");
    f->server.release();
    // Releasing the held polls with a plain "OK" answer clears the notice: the caption counts
    // attempts again, now at 4.
    QTRY_COMPARE_WITH_TIMEOUT(lblget()->text(), QStringLiteral("第4次获取中"), 20000);
}

void TestFramemob::stoppedServiceHoldingConnections_data() {
    QTest::addColumn<bool>("othersAnswer");
    QTest::newRow("nothing answers") << false;
    QTest::newRow("another request answers meanwhile") << true;
}

// Unlike a refused connection, nothing fails here until the request limit; the only sign is a poll
// outstanding for the re-arm time.
void TestFramemob::stoppedServiceHoldingConnections() {
    // A stopped service (kill -STOP) keeps its connections open: a poll sent to it gets no answer and no error
    // until the request limit. The frame says so once a poll has been out for the re-arm time with nothing
    // answered meanwhile, well before three limits have passed, and the first answer clears it.
    QFETCH(bool, othersAnswer);
    f->server.script(kPoll, "OK");
    makeFrame();
    // One answered poll first, so the service is known to answer before it stops.
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    QCOMPARE(lblget()->text(), QStringLiteral("第1次获取中"));
    f->server.hold(kPoll);
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(kPoll).size(), 2, 20000);
    if (othersAnswer) { // an answer of the service after the poll went out
        // A different action on the same server answers while the held poll is out, which in this
        // row keeps the frame from saying the service is unreachable.
        f->server.script(QStringLiteral("getUserInfos"), "demo;0;100.00;10");
        bool answered = false;
        const TServiceCall figures =
            f->client.AccountFigures([&](const TServiceResult<TAccountFigures>& r) { answered = r.Ok(); });
        QTRY_VERIFY_WITH_TIMEOUT(answered, 20000);
    }
    // One millisecond short of the re-arm time the caption still counts; the next millisecond
    // decides.
    f->platform.advance(Timing().rearmMs - 1);
    QCOMPARE(lblget()->text(), QStringLiteral("第%1次获取中").arg(frame->Task()->PollCount()));
    f->platform.advance(1);
    QCOMPARE(TServiceReach::Instance().Unreachable(), !othersAnswer);
    QCOMPARE(lblget()->text(), othersAnswer ? QStringLiteral("第%1次获取中").arg(frame->Task()->PollCount())
                                            : TServiceReach::UnreachableText());
    // The held poll's answer counts as the service answering again and clears the flag.
    f->server.release(); // back: its answer clears it
    QVERIFY(WaitForRequests());
    QVERIFY(!TServiceReach::Instance().Unreachable());
    f->server.script(kPoll, "OK|验证码4321");
    // An SMS then ends the task as usual, so the frame recovers fully.
    QVERIFY(StepClockUntil(f->platform, [&] { return !frame->Task()->Sms().isEmpty(); }));
    QCOMPARE(lblget()->text(), QStringLiteral("已获取"));
}

// A poll is out when the frame is closed and deleted; its answer then arrives with no frame left
// to take it.
void TestFramemob::answerAfterRemoval() {
    f->server.hold(kPoll);
    makeFrame();
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 1, 20000);
    frame->CloseTask();
    frame->deleteLater();
    // Waits for deleteLater to run, so the frame is gone before the answer is let out.
    QTRY_VERIFY(frame.isNull());
    f->server.script(kPoll, "OK|验证码1234");
    f->server.release();
    // The answer, or the worker's giving up, must reach nothing; the sanitizers watch.
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(kPoll), 1, 20000);
    // Delivers any queued signal left from the answer, so a stray delivery to the deleted frame
    // would happen inside this case.
    QCoreApplication::processEvents();
    QVERIFY(frame.isNull());
}

// With automatic code extraction off the SMS still reaches the memo, but no code label is made and
// the tip stays visible with its hint.
void TestFramemob::autoGetCodeOff() {
    f->sys.AutoGetCode = false;
    f->server.script(kPoll, "OK|验证码1234");
    makeFrame();
    auto* tip = frame->findChild<QLabel*>(QStringLiteral("lbltip"));
    QCOMPARE(tip->text(), QStringLiteral("没有打开自动提取验证码，可在“参数设置”中进行设置"));
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(memo()->toPlainText(), QStringLiteral("验证码1234"), 20000);
    QVERIFY(codes().isEmpty());
    QVERIFY(!tip->isHidden());
}

// Pixel heights per project type: 74 for receive only, 104 for send only, 135 for both; only types
// 0 and 2 poll and show the memo and get-code label.
void TestFramemob::projectTypes_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("polls");
    QTest::newRow("receive") << 0 << 74 << true;
    QTest::newRow("send") << 1 << 104 << false;
    QTest::newRow("both") << 2 << 135 << true;
}

void TestFramemob::projectTypes() {
    QFETCH(int, type);
    QFETCH(int, height);
    QFETCH(bool, polls);
    makeFrame(false, type);
    QCOMPARE(frame->height(), height);
    QCOMPARE(frame->Task()->Polling(), polls);
    QCOMPARE(memo()->isHidden(), !polls);
    QCOMPARE(lblget()->isHidden(), !polls);
    // The send controls exist only when the type includes sending, and are visible whenever they
    // exist.
    for (const char* name : {"Label6", "cborecv", "Label4", "edtsms", "btnsend"}) {
        auto* send = frame->findChild<QWidget*>(QLatin1String(name));
        QCOMPARE(send == nullptr, type == 0); // not even kept on a receive-only frame
        QVERIFY(!send || !send->isHidden());
    }
}

// itime is the fifth tab-separated field of the notice call; "untouched" rows expect the clipboard
// left as set before the click.
void TestFramemob::copying_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withSms");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("itime");
    QTest::newRow("code label") << "code1" << true << "4321"
                                << "4321 验证码已复制" << 10;
    QTest::newRow("number") << "edtmob" << true << "13800000001"
                            << "13800000001 号码已复制" << 10;
    // The memo copies the SMS exactly as received, leading and trailing blanks included, while the
    // code label copies only "4321".
    QTest::newRow("memo") << "Memo1" << true << " 验证码4321 "
                          << "短信内容已复制" << 10;
    // Only the empty-memo notice uses 1000 as its time; every successful copy uses 10.
    QTest::newRow("empty memo") << "Memo1" << false << "untouched"
                                << "还没有短信内容，无法复制" << 1000;
    QTest::newRow("code strip") << "pnlcode" << true << "untouched"
                                << "暂无验证码可复制" << 10;
    QTest::newRow("code tip") << "lbltip" << false << "untouched"
                              << "暂无验证码可复制" << 10;
}

// Each click must leave exactly one showdlgInfo call: the copy notice or the "nothing to copy"
// notice, with its third field "1" and the row's time.
void TestFramemob::copying() {
    QFETCH(QString, target);
    QFETCH(bool, withSms);
    QFETCH(QString, clipboard);
    QFETCH(QString, notice);
    QFETCH(int, itime);
    makeFrame();
    if (withSms)
        QVERIFY(receive(QByteArray("OK| 验证码4321 ")));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    // Drains the calls made while the frame was built and the SMS arrived, so only the click's
    // call remains.
    recorder->take();
    QWidget* widget = frame->findChild<QWidget*>(target);
    QVERIFY(widget);
    // Mouse events of a QPlainTextEdit go to its viewport, so the click is sent there.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        widget = edit->viewport();
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    const QStringList calls = recorder->take();
    QCOMPARE(calls.size(), 1);
    const QStringList call = calls.first().split(u'\t');
    QCOMPARE(call.value(0), QStringLiteral("showdlgInfo"));
    QCOMPARE(call.value(1), notice);
    QCOMPARE(call.value(2), QStringLiteral("1"));
    QCOMPARE(call.value(4).toInt(), itime);
    // A copied code label or number turns red: red must exceed twice both green and blue in the
    // colour role that draws its text.
    if (target == QLatin1String("code1") || target == QLatin1String("edtmob")) { // marked as copied
        const QPalette::ColorRole role = qobject_cast<QLineEdit*>(widget) ? QPalette::Text : widget->foregroundRole();
        const QColor mark = widget->palette().color(role);
        QVERIFY2(mark.red() > 2 * mark.green() && mark.red() > 2 * mark.blue(), qPrintable(mark.name())); // red
    }
}

// Three targets times four keys give twelve rows named "target key", e.g. "edtmob Ctrl+C".
void TestFramemob::keyboardCopying_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("notice");
    const struct {
        const char* target;
        const char* clipboard;
        const char* notice;
    } targets[] = {{"edtmob", "13800000001", "13800000001 号码已复制"},
                   {"Memo1", " 验证码4321 ", "短信内容已复制"},
                   {"code1", "4321", "4321 验证码已复制"}};
    const struct {
        const char* name;
        int key;
        int modifiers;
    } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
                {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
                {"Space", Qt::Key_Space, Qt::NoModifier},
                {"Ctrl+C", Qt::Key_C, Qt::ControlModifier}};
    for (const auto& t : targets) {
        for (const auto& k : keys)
            QTest::addRow("%s %s", t.target, k.name) << QString::fromLatin1(t.target) << k.key << k.modifiers
                                                     << QString::fromUtf8(t.clipboard) << QString::fromUtf8(t.notice);
    }
}

void TestFramemob::keyboardCopying() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, clipboard);
    QFETCH(QString, notice);
    makeFrame();
    QVERIFY(receive(QByteArray("OK| 验证码4321 ")));
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    recorder->take();
    QWidget* widget = frame->findChild<QWidget*>(target);
    QVERIFY(widget);
    // The key goes to a focused widget, as it would after the user tabbed to it.
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    const QStringList calls = recorder->take();
    QCOMPARE(calls.size(), 1);
    const QStringList call = calls.first().split(u'\t');
    QCOMPARE(call.value(0), QStringLiteral("showdlgInfo"));
    QCOMPARE(call.value(1), notice);
}

// A refusing host fails each poll at once; kFailuresInRow failures in a row are needed before the
// frame reports the service unreachable.
void TestFramemob::stoppedServiceShownThenCleared() {
    f->server.script(kPoll, "OK"); // no SMS yet: it polls on
    makeFrame();
    // No clock time has passed yet, so every poll up to the switch back goes to the refusing host
    // and none reaches the scripted server.
    f->account.UseHost(RefusingHost()); // the service stops
    for (int n = 1; n < TServiceReach::kFailuresInRow; ++n) {
        QVERIFY(StepClock(f->platform, 1000));
        QVERIFY(WaitForRequests());
        QCOMPARE(lblget()->text(), QStringLiteral("第%1次获取中").arg(n)); // one failure is no verdict yet
    }
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    QCOMPARE(lblget()->text(), TServiceReach::UnreachableText());
    QVERIFY(StepClock(f->platform, 1000)); // and it keeps saying so while the polls go on
    QVERIFY(WaitForRequests());
    QCOMPARE(lblget()->text(), TServiceReach::UnreachableText());
    QVERIFY(TServiceReach::Instance().Unreachable());
    QVERIFY(frame->Task()->Polling());

    // Back on the scripted server: this poll is the only one it ever saw, hence polls() == 1; the
    // caption reads kFailuresInRow + 2: kFailuresInRow failures, one more while unreachable, then
    // this one.
    f->account.UseHost(f->server.host()); // back: the first answer clears it
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    QCOMPARE(polls(), 1);
    QCOMPARE(lblget()->text(), QStringLiteral("第%1次获取中").arg(TServiceReach::kFailuresInRow + 2));
    QVERIFY(!TServiceReach::Instance().Unreachable());
}

// A host that takes connections and never answers must be reported within 15 s, long before each
// request limit gives up.
void TestFramemob::hungServiceShownWithinSeconds() {
    f->server.script(kPoll, "OK"); // no SMS yet: it polls on
    makeFrame();
    QVERIFY(StepClockUntil(f->platform, [this] { return polls() == 1; }));
    // The service stops (SIGSTOP): connections are taken, nothing answers. Its polls are out for good, so the
    // clock moves without waiting for them.
    SilentHost hung;
    f->account.UseHost(hung.host());
    qint64 waited = 0;
    // Steps of 500 ms with no wait for answers, since none will come.
    while (!TServiceReach::Instance().Unreachable() && waited < 15000) {
        f->platform.advance(500);
        waited += 500;
    }
    QVERIFY2(TServiceReach::Instance().Unreachable(), "not shown within 15 s");
    QCOMPARE(lblget()->text(), TServiceReach::UnreachableText());
    QVERIFY(frame->Task()->Polling());

    // Back: once the limit has given up the poll that hung, the next one is answered and clears it.
    f->account.UseHost(f->server.host());
    // The limit first has to end the hung poll; the next poll then goes to the scripted server and
    // clears the notice.
    f->platform.advance(Timing().requestLimitMs);
    QVERIFY(StepClockUntil(
        f->platform, [] { return !TServiceReach::Instance().Unreachable(); }, 1000, 10));
    // Two requests in all: the one before the hang and the one after it.
    QCOMPARE(polls(), 2);
    QCOMPARE(lblget()->text(), QStringLiteral("第%1次获取中").arg(frame->Task()->PollCount()));
}

// The guide walks number, SMS box and code strip in that order; each copy click on the current
// step closes its guide and opens the next.
void TestFramemob::guideChain() {
    makeFrame();
    QVERIFY(receive(QByteArray("OK|验证码4321")));
    recorder->take();
    auto* edtmob = frame->findChild<QWidget*>(QStringLiteral("edtmob"));
    auto* memoView = memo()->viewport();
    auto* pnlcode = frame->findChild<QWidget*>(QStringLiteral("pnlcode"));
    // Guide calls name their widget by its plugin handle, so expected lines are built from the
    // same handle.
    const auto id = [](QWidget* w) {
        return QString::number(TPlugin::HandleOf(w));
    };
    // Copy notices from the clicks are dropped, leaving only guide calls.
    const auto guides = [&] {
        QStringList out = recorder->take();
        out.removeIf([](const QString& l) { return l.startsWith(QLatin1String("showdlgInfo")); });
        return out;
    };

    frame->StartGuide();
    QCOMPARE(guides(), QStringList{"GuideInfo\t" + id(edtmob) + "\t点击此处即可复制“号码”"});
    // Clicking the code label while the number is the current step neither closes nor moves the
    // guide.
    QTest::mouseClick(frame->findChild<QWidget*>(QStringLiteral("code1")), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(guides(), QStringList{}); // a code label leaves the guide alone
    QTest::mouseClick(edtmob, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(guides(), (QStringList{"CloseGuide", "GuideInfo\t" + id(memo()) + "\t点击此处可复制“短信内容”"}));
    QTest::mouseClick(memoView, Qt::LeftButton, {}, QPoint(2, 2));
    // The guide for the SMS box names the box itself, although the click went to its viewport.
    QCOMPARE(guides(), (QStringList{"CloseGuide", "GuideInfo\t" + id(pnlcode) + "\t点击此处可直接复制“验证码”"}));
    // Clicked near the strip's right edge, away from the code label on its left.
    QTest::mouseClick(pnlcode, Qt::LeftButton, {}, QPoint(pnlcode->width() - 3, 2));
    QCOMPARE(guides(), QStringList{"CloseGuide"});
    QVERIFY(!frame->bshowtip);
    // Once the chain has ended, copying the number opens no guide again.
    QTest::mouseClick(edtmob, Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(guides(), QStringList{});

    // The code itself ends the chain as well as the strip around it does.
    frame->StartGuide();
    QTest::mouseClick(edtmob, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(memoView, Qt::LeftButton, {}, QPoint(2, 2));
    guides();
    // With the strip as the current step, a click on the code label inside it ends the chain too.
    QTest::mouseClick(frame->findChild<QWidget*>(QStringLiteral("code1")), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(guides(), QStringList{"CloseGuide"});
    QVERIFY(!frame->bshowtip);
}

Tframemob* TestFramemob::makeSendFrame(int type) {
    return makeFrame(false, type, QStringLiteral("10690001,10690002"));
}

// The text is set directly, with no key events, before the click.
void TestFramemob::typeAndSend(const QString& text) {
    auto* edtsms = frame->findChild<QLineEdit*>(QStringLiteral("edtsms"));
    edtsms->setText(text);
    QTest::mouseClick(btnsend(), Qt::LeftButton);
}

// Each notice is reduced to "text/time" from fields 1 and 4 of the showdlgInfo call, e.g.
// "短信内容已复制/10".
QStringList TestFramemob::notices() {
    for (const QString& call : recorder->take())
        if (call.startsWith(QLatin1String("showdlgInfo")))
            noticeLog.append(call.section(u'\t', 1, 1) + u'/' + call.section(u'\t', 4, 4));
    return noticeLog;
}

void TestFramemob::clearNotices() {
    recorder->take();
    noticeLog.clear();
}

// Recipients come as one comma-separated string; an empty string gives no items and a trailing
// comma adds no empty item.
void TestFramemob::recvList_data() {
    QTest::addColumn<QString>("numbers");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("two") << "10690001,10690002" << QStringList{"10690001", "10690002"};
    QTest::newRow("none") << "" << QStringList{};
    QTest::newRow("one") << "10690003" << QStringList{"10690003"};
    QTest::newRow("comma at the end adds nothing") << "10690001,10690002," << QStringList{"10690001", "10690002"};
}

void TestFramemob::recvList() {
    QFETCH(QString, numbers);
    QFETCH(QStringList, items);
    makeFrame(false, 1, numbers);
    auto* cborecv = frame->findChild<QComboBox*>(QStringLiteral("cborecv"));
    QStringList found;
    for (int i = 0; i < cborecv->count(); ++i)
        found.append(cborecv->itemText(i));
    QCOMPARE(found, items);
    // The first number is selected when any exists, otherwise the index is -1; the list cannot be
    // typed into.
    QCOMPARE(cborecv->currentIndex(), items.isEmpty() ? -1 : 0);
    QVERIFY(!cborecv->isEditable());
}

// Sending empty text gives only a notice shown for 1500: the caption stays and no delivery check
// is due, while the next non-empty text is sent.
void TestFramemob::emptyTextNotice() {
    f->server.script(kSend, "OK");
    f->server.script(kStatus, "sending");
    makeSendFrame(1);
    clearNotices();
    QCOMPARE(btnsend()->text(), QStringLiteral("发送短信"));
    typeAndSend(QString());
    QCOMPARE(notices(), QStringList{QStringLiteral("还没输入短信内容！/1500")});
    QCOMPARE(btnsend()->text(), QStringLiteral("发送短信"));
    QVERIFY(!frame->Task()->DeliveryDue());
    typeAndSend(QStringLiteral("hello"));
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中..."));
    QTRY_COMPARE_WITH_TIMEOUT(sends(), 1, 20000);
}

// The content is escaped once as UTF-8: "+", "=", "%", "&" and blanks are escaped, while "-", ".",
// "/", ":" and "_" pass as they are.
void TestFramemob::contentEscaping_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("blank and ampersand") << "a b&c" << QByteArray("a%20b%26c");
    QTest::newRow("plus and percent") << "1+1=2 100%" << QByteArray("1%2B1%3D2%20100%25");
    QTest::newRow("chinese") << "验证 码" << QByteArray("%E9%AA%8C%E8%AF%81%20%E7%A0%81");
    QTest::newRow("passing characters") << "a-b.c/d:e_f" << QByteArray("a-b.c/d:e_f");
}

void TestFramemob::contentEscaping() {
    QFETCH(QString, text);
    QFETCH(QByteArray, content);
    f->server.script(kSend, "OK");
    makeSendFrame(1);
    // Index 1 picks the second recipient, 10690002, which the expected target names.
    frame->findChild<QComboBox*>(QStringLiteral("cborecv"))->setCurrentIndex(1);
    typeAndSend(text);
    QTRY_COMPARE_WITH_TIMEOUT(sends(), 1, 20000);
    const ScriptedServer::Request request = f->server.requestsOf(kSend).first();
    // Parameters follow a fixed order, with the user and token escaped exactly as in the poll.
    QCOMPARE(request.target, QByteArray("/http.aspx?action=sendSms&uid=%E5%BC%A0%20san&token=tok%2642"
                                        "&pid=1001&mobile=13800000001&recv=10690002&content=") +
                                 content);
    QCOMPARE(request.params.value(QStringLiteral("content")), text); // escaped once: one decoding gives it back
}

// A submission answered "OK" leaves delivery due; each status answer "sending" adds one to the
// count in the caption until "succ" ends it.
void TestFramemob::delivered() {
    f->server.script(kSend, "OK");
    f->server.script(kStatus, "sending");
    makeSendFrame(1);
    clearNotices();
    typeAndSend(QStringLiteral("hello"));
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中..."));
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{QStringLiteral("短信提交成功,正在检测发送状态！/1500")}, 20000);
    QVERIFY(frame->Task()->DeliveryDue());
    // "sending" keeps checking, the caption counting the checks.
    for (int n = 1; n <= 2; ++n) {
        QVERIFY(StepClock(f->platform, 1000));
        QCOMPARE(btnsend()->text(), QStringLiteral("发送中(%1)...").arg(n));
        QVERIFY(WaitForRequests());
        QCOMPARE(f->server.answered(kStatus), n);
        QVERIFY(btnsend()->isEnabled());
        QVERIFY(frame->Task()->DeliveryDue());
    }
    // From here the status answers "succ", so the next check ends the delivery and disables the
    // button.
    f->server.script(kStatus, "succ");
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(btnsend()->text(), QStringLiteral("发送成功"), 20000);
    QVERIFY(!btnsend()->isEnabled());
    QVERIFY(!frame->Task()->DeliveryDue());
    QCOMPARE(sends(), 1);
    // Every status request made has been answered, so no check was still out when the delivery
    // ended.
    QCOMPARE(checks(), f->server.answered(kStatus)); // nothing further outstanding
}

// A delivery that failed leaves the button enabled; its click checks the status again rather than
// submitting the text a second time.
void TestFramemob::failedThenClick() {
    f->server.script(kSend, "OK");
    f->server.script(kStatus, "fail");
    makeSendFrame(1);
    typeAndSend(QStringLiteral("hello"));
    QVERIFY(StepClock(f->platform, 1000)); // the first check
    QTRY_COMPARE_WITH_TIMEOUT(btnsend()->text(), QStringLiteral("发送失败！"), 20000);
    QVERIFY(btnsend()->isEnabled());
    QVERIFY(!frame->Task()->DeliveryDue());
    const int before = checks();
    // A click checks again rather than sending again, counting from 1.
    f->server.script(kStatus, "sending");
    // The check is held, so the caption and delivery flag are seen before any answer.
    f->server.hold(kStatus);
    QTest::mouseClick(btnsend(), Qt::LeftButton);
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中(1)..."));
    QVERIFY(frame->Task()->DeliveryDue());
    QTRY_COMPARE_WITH_TIMEOUT(checks(), before + 1, 20000);
    QCOMPARE(sends(), 1);
    f->server.release();
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(kStatus), before + 1, 20000);
    // The held check's "sending" answer alone leaves the count at 1.
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中(1)..."));
}

// Any answer other than exactly "OK" with HTTP 200 fails the submission, lower-case "ok" included;
// an HTTP error names its status even when the body is "OK".
void TestFramemob::submissionFailed_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("notice"); // a failed request names its reason
    QTest::newRow("other word") << QByteArray("ERR") << 200 << "短信提交失败！/1500";
    QTest::newRow("lower case") << QByteArray("ok") << 200 << "短信提交失败！/1500";
    QTest::newRow("empty") << QByteArray() << 200 << "短信提交失败！/1500";
    QTest::newRow("HTTP 500") << QByteArray("OK") << 500 << "短信提交失败：服务器出错（HTTP 500）/1500";
}

void TestFramemob::submissionFailed() {
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, notice);
    f->server.script(kSend, answer, "text/plain; charset=utf-8", status);
    f->server.script(kStatus, "sending");
    makeSendFrame(1);
    clearNotices();
    typeAndSend(QStringLiteral("hello"));
    QTRY_COMPARE_WITH_TIMEOUT(notices(), QStringList{notice}, 20000);
    // After a failed submission the caption stays at sending and no delivery check is started.
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中..."));
    QVERIFY(!frame->Task()->DeliveryDue());
    QCOMPARE(checks(), 0);
    // The sent mark stays: a click checks the delivery instead of sending again.
    QTest::mouseClick(btnsend(), Qt::LeftButton);
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中(1)..."));
    QTRY_COMPARE_WITH_TIMEOUT(checks(), 1, 20000);
    QCOMPARE(sends(), 1);
}

// With the poll slot held, a send must wait for the slot rather than be dropped or reported as
// sent.
void TestFramemob::sendWaitsForPoll() {
    TTiming quick = FastTiming();
    quick.rearmMs = 200; // the delivery check waits for a re-armed slot
    // The shortened re-arm time applies through this scope for the rest of the case.
    const TTimingScope timing(quick);
    f->server.script(kPoll, "OK");
    f->server.script(kSend, "OK");
    f->server.script(kStatus, "sending");
    f->server.hold(kPoll);
    makeSendFrame(2);
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(polls(), 1, 20000);
    typeAndSend(QStringLiteral("hello"));
    // Not lost and not pretended: it waits for the slot, and no delivery is checked for it yet.
    QCOMPARE(btnsend()->text(), QStringLiteral("发送中..."));
    QVERIFY(!btnsend()->isEnabled());
    QVERIFY(!frame->Task()->DeliveryDue());
    QCOMPARE(sends(), 0);
    f->server.release();
    // Releasing the poll frees the slot and the waiting send goes out, making delivery due.
    QTRY_COMPARE_WITH_TIMEOUT(sends(), 1, 20000);
    QVERIFY(btnsend()->isEnabled());
    QVERIFY(frame->Task()->DeliveryDue());
    QVERIFY(StepClock(f->platform, 1000)); // the next poll, due as early, takes the slot first
    // The status check comes one re-arm time after that poll, and exactly one check follows.
    QVERIFY(StepClock(f->platform, Timing().rearmMs));
    QTRY_COMPARE_WITH_TIMEOUT(checks(), 1, 20000);
    QCOMPARE(sends(), 1);
    QCOMPARE(f->server.requestsOf(kSend).first().params.value(QStringLiteral("content")), QStringLiteral("hello"));
}

// QTEST_MAIN makes main with an application object and runs every private slot; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestFramemob)
#include "tst_framemob.moc"

void TestFramemob::countdown_data() {
    // Each ending of a running countdown, with the task state its single StateChanged signal must
    // carry.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<TTaskState>("state");
    QTest::newRow("code received") << "code" << TTaskState::Received;
    QTest::newRow("budget over") << "budget" << TTaskState::TimedOut;
    QTest::newRow("frame closed") << "closed" << TTaskState::Closed;
}

// Remaining time is the budget minus elapsed time, rounded up to whole seconds: after 48 s, 300 -
// 48 = 252 s shows 4:12.
void TestFramemob::countdown() {
    QFETCH(QString, ending);
    QFETCH(TTaskState, state);
    makeFrame();
    QSignalSpy ended(frame->Task(), &TNumberTask::StateChanged);
    QCOMPARE(lblleft()->text(), QStringLiteral("剩余 5:00"));
    QVERIFY(lblleft()->isVisible());
    QVERIFY(StepClock(f->platform, 48'000));
    QCOMPARE(lblleft()->text(), QStringLiteral("剩余 4:12"));
    // 48 s + 180.5 s = 228.5 s elapsed leaves 71.5 s, shown as 72 s, that is 1:12.
    QVERIFY(StepClock(f->platform, 3 * 60'000 + 500)); // part of a second left counts as a second
    QCOMPARE(lblleft()->text(), QStringLiteral("剩余 1:12"));

    if (ending == QLatin1String("code")) {
        f->server.script(kPoll, "OK|验证码5678");
        QVERIFY(StepClock(f->platform, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(lblget()->text(), QStringLiteral("已获取"), 20000);
    } else if (ending == QLatin1String("budget")) {
        QVERIFY(StepClock(f->platform, TNumberTask::kBudgetMs));
        QCOMPARE(lblget()->text(), QStringLiteral("任务已结束"));
    } else {
        frame->CloseTask();
    }
    // Any ending hides the countdown; ten more seconds later the shared second tick fires while
    // the hidden label keeps its last text.
    QVERIFY(lblleft()->isHidden());
    const QString last = lblleft()->text();
    QSignalSpy tick(&TSecondTick::Instance(), &TSecondTick::Tick);
    f->platform.advance(10'000);
    QCOMPARE(tick.size(), 1);
    QCOMPARE(lblleft()->text(), last);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().first().value<TTaskState>(), state);
}

// SmsArrived carries the SMS text, the code and whether the code has letters; only with
// AutoCopyCode on is the clipboard set and the copy notice shown with time 10.
void TestFramemob::autoCopy_data() {
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off") << false;
}

void TestFramemob::autoCopy() {
    QFETCH(bool, on);
    f->sys.AutoCopyCode = on;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f->server.script(kPoll, "OK|您的验证码是 4321");
    makeFrame();
    QSignalSpy arrived(frame->Task(), &TNumberTask::SmsArrived);
    clearNotices();
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), 1, 20000);
    QCOMPARE(arrived.first(), (QVariantList{QStringLiteral("您的验证码是 4321"), QStringLiteral("4321"), false}));
    QCOMPARE(QGuiApplication::clipboard()->text(), on ? QStringLiteral("4321") : QStringLiteral("before"));
    QCOMPARE(notices().contains(QStringLiteral("4321 验证码已复制/10")), on);
}

// The code label takes tab focus and is a button to a screen reader, named "验证码 4321"; Space,
// Ctrl+C and its press action each copy the code.
void TestFramemob::keyboardAndScreenReader() {
    // The code and the links of a frame are buttons to the keyboard and to a screen reader.
    makeFrame();
    QSignalSpy released(frame.data(), &Tframemob::ReleaseClicked);
    QVERIFY(receive(QByteArray("OK|验证码4321")));
    auto* code = frame->findChild<QLabel*>(QStringLiteral("code1"));
    QVERIFY(code->focusPolicy() & Qt::TabFocus);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(code);
    QCOMPARE(reader->role(), QAccessible::Button);
    QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("验证码 4321"));
    QVERIFY(reader->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Space, Qt::NoModifier}, {Qt::Key_C, Qt::ControlModifier}}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(code, key, modifiers);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4321"));
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4321"));

    // The label named Label3 is also a button, and Return on it emits ReleaseClicked once.
    auto* release = frame->findChild<QLabel*>(QStringLiteral("Label3"));
    QCOMPARE(QAccessible::queryAccessibleInterface(release)->role(), QAccessible::Button);
    QCOMPARE(QAccessible::queryAccessibleInterface(release)->text(QAccessible::Name), QStringLiteral("释放号码"));
    QTest::keyClick(release, Qt::Key_Return);
    QCOMPARE(released.size(), 1);
}

// Three polls: the first empty, then two SMS on a locked task, so two code labels exist when the
// tab order is read.
void TestFramemob::namesRolesAndReadingOrder() {
    // What a screen reader meets in a frame, as the program makes it: the get-code control named for what it does
    // with its state as its description, the code strip a grouping, the SMS box's scroll bar named; Tab visits the
    // controls as they are read, the codes before the SMS box to their right.
    InstallWindowAccessibility();
    f->server.script(kPoll, "OK");
    makeFrame(true);
    QAccessibleInterface* get = QAccessible::queryAccessibleInterface(lblget());
    QVERIFY(StepClock(f->platform, 1000));
    QCOMPARE(get->text(QAccessible::Name), QStringLiteral("获取验证码"));
    QCOMPARE(get->text(QAccessible::Description), QStringLiteral("第1次获取中"));
    f->server.script(kPoll, "OK|验证码1111");
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(codes().size(), 1, 20000);
    f->server.script(kPoll, "OK|验证码2222");
    QVERIFY(StepClock(f->platform, 1000));
    QTRY_COMPARE_WITH_TIMEOUT(codes().size(), 2, 20000);
    QCOMPARE(get->text(QAccessible::Name), QStringLiteral("获取验证码"));
    QAccessibleInterface* strip = QAccessible::queryAccessibleInterface(frame->findChild<QWidget*>("pnlcode"));
    QCOMPARE(strip->role(), QAccessible::Grouping);
    QCOMPARE(strip->text(QAccessible::Name), QStringLiteral("验证码"));
    QVERIFY(!memo()->verticalScrollBar()->accessibleName().isEmpty());

    QTRY_VERIFY(frame->findChild<QWidget*>(QStringLiteral("code2")) &&
                frame->findChild<QWidget*>(QStringLiteral("code2"))->isVisible());
    // Walks the focus chain once round from the number, keeping only enabled, visible widgets of
    // this frame that take tab focus; Qt's focus chain is circular, so the walk ends back at the
    // number.
    QStringList order; // the frame's controls as Tab meets them, from the number on
    QWidget* w = frame->findChild<QWidget*>(QStringLiteral("edtmob"));
    do {
        if (frame->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(frame) && w->isEnabled())
            order.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != frame->findChild<QWidget*>(QStringLiteral("edtmob")));
    // Only the order from the get-code label on is compared.
    QCOMPARE(order.mid(order.indexOf(QStringLiteral("lblget"))),
             (QStringList{QStringLiteral("lblget"), QStringLiteral("code1"), QStringLiteral("code2"),
                          QStringLiteral("Memo1")}));
}

void TestFramemob::readableInLightAndDark_data() {
    QTest::addColumn<bool>("dark");
    // In the switched row the app palette is light when the frame is built and turns dark only
    // after the copy marks are set.
    QTest::addColumn<bool>("switched"); // the theme turns dark while the frame is open, marked as copied
    QTest::newRow("light") << false << false;
    QTest::newRow("dark") << true << false;
    QTest::newRow("light switched to dark") << true << true;
}

// HardToRead lists the texts below 4.5:1 in the current palette, so an empty list means every text
// passed.
void TestFramemob::readableInLightAndDark() {
    // Every text of a frame, polling, with its code, marked as copied and sending, reads at 4.5:1 or better in the
    // palette in use.
    QFETCH(bool, dark);
    QFETCH(bool, switched);
    // The application palette is saved here and set back at the end of the case.
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark && !switched ? DarkPalette() : QApplication::style()->standardPalette());
    makeFrame();
    QCOMPARE(HardToRead(frame), QStringList());
    QVERIFY(receive(QByteArray("OK|验证码4321")));
    QTest::mouseClick(frame->findChild<QWidget*>(QStringLiteral("code1")), Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseClick(frame->findChild<QWidget*>(QStringLiteral("edtmob")), Qt::LeftButton, {}, QPoint(2, 2));
    if (switched)
        QApplication::setPalette(DarkPalette());
    QCOMPARE(HardToRead(frame), QStringList());
    // A second, sending frame in the same window; frame now points to it, so the last check covers
    // the send controls with text typed.
    makeSendFrame(2);
    frame->findChild<QLineEdit*>(QStringLiteral("edtsms"))->setText(QStringLiteral("注册"));
    QCOMPARE(HardToRead(frame), QStringList());
    QApplication::setPalette(before);
}

// AutoCopyCode is on, so the clipboard gets the whole six-character code and the tooltip of the
// code label says it contains letters.
void TestFramemob::codeWithLettersUnderDigitsOnly() {
    // Digits only finds "2" in AZ2R82: the frame shows, copies and reports the whole code, and says it has letters.
    f->sys.AutoCopyCode = true;
    const QString sms = QStringLiteral("【海豚音乐】您的验证码是AZ2R82，5分钟内有效");
    makeFrame();
    QSignalSpy arrived(frame->Task(), &TNumberTask::SmsArrived);
    QVERIFY(receive("OK|" + sms.toUtf8()));
    QCOMPARE(codes(), QStringList{QStringLiteral("AZ2R82  ")});
    QCOMPARE(arrived.size(), 1);
    // The third argument is true because the code has letters.
    QCOMPARE(arrived.first(), (QVariantList{sms, QStringLiteral("AZ2R82"), true}));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("AZ2R82"));
    QVERIFY(frame->findChild<QLabel*>(QStringLiteral("code1"))->toolTip().contains(QStringLiteral("含有字母")));
}

// The frame is exercised first (SMS received, a forced poll, focus on the code, a full grab), so
// any lazily built document would exist by the check.
void TestFramemob::labelsWithoutTextDocument() {
    // The frame's links and codes take the focus, yet are measured and drawn as plain labels are: no text document
    // (a fifth of a millisecond each) is built for them, whatever happens to them.
    makeFrame();
    QVERIFY(receive(QByteArray("OK|验证码4321")));
    frame->Task()->PollNow();
    auto* code = frame->findChild<QLabel*>(QStringLiteral("code1"));
    code->setFocus(Qt::TabFocusReason);
    frame->grab();
    // Each label must have no QTextDocument child and report the same size hint as a plain QLabel
    // given its text, font, alignment and minimum size.
    for (const char* name : {"code1", "lblget", "Label3", "Label5"}) {
        auto* label = frame->findChild<QLabel*>(QLatin1String(name));
        QVERIFY2(!label->findChild<QTextDocument*>(), name);
        QLabel plain(label->text());
        plain.setFont(label->font());
        plain.setAlignment(label->alignment());
        plain.setMinimumSize(label->minimumSize());
        QCOMPARE(label->sizeHint(), plain.sizeHint());
    }
}
