/*
 * Drives one TNumberTask per test against a ScriptedServer on loopback, with the client's globals
 * left unset so the task works only through its own TSession and TServiceClient. init builds
 * platform, server, timing, session, client and settings fresh for every test function. cleanup
 * lets go of any held answer and waits for outstanding requests before tearing them down, newest
 * first. Time passes only through RecordingPlatform, moved by StepClock, StepClockUntil or
 * advance, while QTRY_ waits cover the loopback exchanges themselves. QSignalSpy counts the
 * charges, SMS, state changes and send states each case expects.
 */
#include "clientsession.h"
#include "clockstep.h"
#include "numbertask.h"
#include "recordingplatform.h"
#include "scriptedserver.h"
#include "serviceclient.h"
#include "sessionscope.h"
#include "structutil.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// One number's task without any window, against a scripted loopback service, on the test's clock: which answers
// end it how, with which SMS, codes and charges; ending it while a request is out; sending and following delivery;
// coming back after a restart.
class TestNumberTask : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void polling_data();
    void polling();
    void endWhilePollIsOut_data();
    void endWhilePollIsOut();
    void sending_data();
    void sending();
    void sendWaitsForPoll();
    void resumeAfterRestart();
    void noExtractionWithoutSettings();

private:
    // Builds a task for number 13800000001 under pid 7 with the given protype and lock; it reads
    // the member sys by pointer, so sys must outlive every task made here. As the sending rows
    // show, protype 0 only receives, 1 only sends and 2 does both.
    std::unique_ptr<TNumberTask> makeTask(int protype, bool lock);

    // The poll action's name, used both to script its answers and to count the requests the server
    // saw.
    const QString kPoll = QStringLiteral("getVcodeAndHoldMobilenum");
    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<TTimingScope> timing;
    std::unique_ptr<SessionScope> noGlobals;
    std::unique_ptr<TSession> session;
    std::unique_ptr<TServiceClient> client;
    // Settings the tasks read through a pointer; init resets them because some tests shorten the
    // interval.
    TSysInfo sys;
};

// Registered so data rows and spied signals can carry task and send states inside QVariant.
Q_DECLARE_METATYPE(TTaskState)
Q_DECLARE_METATYPE(TSendState)

void TestNumberTask::init() {
    platform = std::make_unique<RecordingPlatform>();
    server = std::make_unique<ScriptedServer>();
    timing = std::make_unique<TTimingScope>(FastTiming());
    noGlobals = std::make_unique<SessionScope>(nullptr, QString()); // the task works from its session alone
    session = std::make_unique<TSession>();
    // A single host, so the session has nowhere to fail over to.
    session->SetHosts({server->host()});
    session->SetSignedIn(QStringLiteral("demo"), QStringLiteral("tok42"));
    client = std::make_unique<TServiceClient>(*session);
    sys = TSysInfo();
    // Comma-separated keys for picking a code out of SMS text; each scripted SMS in these tests
    // contains one of them.
    sys.SetGetKey(QStringLiteral("验证码,激活码"));
    // The polling rows, the 60000 ms advance in endWhilePollIsOut and the 62000 ms bound in
    // resumeAfterRestart all line up with a poll every 60 seconds.
    sys.SetGetCodeTime(60);
}

void TestNumberTask::cleanup() {
    // Held answers are let go first so WaitForRequests can see every exchange finish; the client
    // goes before the session it references, and the server only after nothing more can be sent to
    // it.
    server->release();
    QVERIFY(WaitForRequests());
    client.reset();
    session.reset();
    noGlobals.reset();
    timing.reset();
    server.reset();
    platform.reset();
}

std::unique_ptr<TNumberTask> TestNumberTask::makeTask(int protype, bool lock) {
    THistoryTask task;
    task.key = QStringLiteral("k1");
    task.pid = QStringLiteral("7");
    task.project = QStringLiteral("淘宝");
    task.protype = protype;
    task.mobile = QStringLiteral("13800000001");
    task.lock = lock;
    return std::make_unique<TNumberTask>(*client, task, &sys);
}

void TestNumberTask::polling_data() {
    QTest::addColumn<bool>("lock");
    QTest::addColumn<qint64>("smsFromMs"); // polls from then on find an SMS; -1: never
    QTest::addColumn<TTaskState>("state");
    QTest::addColumn<int>("smsCount");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("charges");
    // A received code is charged once; a timeout is never charged.
    QTest::newRow("code on the first poll") << false << qint64(0) << TTaskState::Received << 1 << "1234" << 1;
    // kBudgetMs - 60000 is one 60-second interval short of the budget, so the last poll in time
    // still finds the SMS, while from kBudgetMs on the task has already timed out.
    QTest::newRow("code on the last poll before the budget")
        << false << TNumberTask::kBudgetMs - 60000 << TTaskState::Received << 1 << "1234" << 1;
    QTest::newRow("never") << false << qint64(-1) << TTaskState::TimedOut << 0 << "" << 0;
    QTest::newRow("only after the budget") << false << TNumberTask::kBudgetMs << TTaskState::TimedOut << 0 << "" << 0;
    // Locked: every poll takes an SMS until the time is up, and the number is charged once.
    QTest::newRow("locked") << true << TNumberTask::kBudgetMs - 150000 << TTaskState::TimedOut << 3 << "1234" << 1;
}

void TestNumberTask::polling() {
    QFETCH(bool, lock);
    QFETCH(qint64, smsFromMs);
    QFETCH(TTaskState, state);
    QFETCH(int, smsCount);
    QFETCH(QString, code);
    QFETCH(int, charges);

    // Every poll answers that nothing has come, until the predicate below rescripts it.
    server->script(kPoll, "not_receive");
    std::unique_ptr<TNumberTask> task = makeTask(0, lock);
    QSignalSpy charged(task.get(), &TNumberTask::Charged);
    QSignalSpy arrived(task.get(), &TNumberTask::SmsArrived);
    QSignalSpy changed(task.get(), &TNumberTask::StateChanged);
    // Elapsed time is measured from here, so smsFromMs counts from the task's start.
    const qint64 start = platform->now;
    task->Start();
    QCOMPARE(task->State(), TTaskState::Waiting);
    QVERIFY(task->Open());
    // Each step first switches the poll's answer to an SMS once smsFromMs has passed, then stops
    // as soon as the task leaves Waiting; a locked task stays Waiting while SMS arrive, so that
    // row runs on to the timeout.
    QVERIFY(StepClockUntil(*platform, [&] {
        if (smsFromMs >= 0 && platform->now - start >= smsFromMs)
            server->script(kPoll, "13800000001|您的验证码1234，请勿泄露");
        return task->State() != TTaskState::Waiting;
    }));
    QCOMPARE(task->State(), state);
    QVERIFY(!task->Polling());
    // Exactly one state change, even for the locked row that took three SMS.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().value<TTaskState>(), state);
    QCOMPARE(task->Sms().size(), smsCount);
    QCOMPARE(arrived.size(), smsCount);
    if (smsCount > 0) {
        QCOMPARE(task->Sms().first().text, QStringLiteral("您的验证码1234，请勿泄露"));
        QCOMPARE(task->Sms().first().code, code);
        // SmsArrived's second argument carries the code taken from the text.
        QCOMPARE(arrived.first().at(1).toString(), code);
    }
    QCOMPARE(charged.size(), charges);
    // Nothing more goes out once it has ended.
    const int polls = server->requestsOf(kPoll).size();
    // Two more minutes cover two 60-second intervals, so any poll still scheduled would show up
    // here.
    QVERIFY(StepClock(*platform, 120000));
    QVERIFY(WaitForRequests());
    QCOMPARE(server->requestsOf(kPoll).size(), polls);
    // The task's own poll count agrees with what the server saw.
    QCOMPARE(task->PollCount(), polls);
}

void TestNumberTask::endWhilePollIsOut_data() {
    QTest::addColumn<bool>("blacklist");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("query"); // the end's own request
    QTest::addColumn<TTaskState>("state");
    QTest::newRow("release") << false << "ReleaseMobile" << QByteArray("OK") << QByteArray("&mobile=13800000001")
                             << TTaskState::Released;
    QTest::newRow("blacklist") << true << "addIgnoreList" << QByteArray("1") << QByteArray("&pid=7&mobiles=13800000001")
                               << TTaskState::Blacklisted;
}

void TestNumberTask::endWhilePollIsOut() {
    QFETCH(bool, blacklist);
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, query);
    QFETCH(TTaskState, state);

    // The poll's answer is an SMS, but it is held, so the first poll is still out when the task is
    // ended.
    server->script(kPoll, "13800000001|验证码1234");
    server->hold(kPoll);
    server->script(action, answer);
    std::unique_ptr<TNumberTask> task = makeTask(0, false);
    QSignalSpy charged(task.get(), &TNumberTask::Charged);
    QSignalSpy arrived(task.get(), &TNumberTask::SmsArrived);
    QSignalSpy released(task.get(), &TNumberTask::ReleaseDone);
    QSignalSpy blacklisted(task.get(), &TNumberTask::BlacklistDone);
    task->Start();
    // One 60-second interval brings the first poll; the QTRY wait covers the loopback exchange.
    platform->advance(60000);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestsOf(kPoll).size(), 1, 20000);
    QVERIFY(task->Polling());
    // The end takes effect at once, before the held poll or the end's own request has been
    // answered.
    if (blacklist)
        task->Blacklist();
    else
        task->Release();
    QCOMPARE(task->State(), state);
    QVERIFY(task->Ended());
    QVERIFY(!task->Open());
    server->release(); // the poll's SMS comes after the end: it acts on nothing
    QTRY_COMPARE_WITH_TIMEOUT(server->answered(kPoll), 1, 20000);
    // The done signal of whichever end this row used.
    QSignalSpy& done = blacklist ? blacklisted : released;
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
    QVERIFY(WaitForRequests());
    QCOMPARE(server->requestsOf(action).size(), 1);
    // The end's request carries the number, plus the pid for the ignore list, at the end of its
    // target.
    QVERIFY(server->requestsOf(action).first().target.endsWith(query));
    QCOMPARE(arrived.size(), 0);
    QCOMPARE(charged.size(), 0);
    QVERIFY(task->Sms().isEmpty());
    // No new poll goes out after the end, even two intervals later.
    QVERIFY(StepClock(*platform, 120000));
    QVERIFY(WaitForRequests());
    QCOMPARE(server->requestsOf(kPoll).size(), 1);
}

void TestNumberTask::sending_data() {
    QTest::addColumn<int>("protype");
    QTest::addColumn<QByteArray>("sendAnswer");
    QTest::addColumn<QByteArray>("statusAnswer");
    QTest::addColumn<TSendState>("final");
    QTest::addColumn<int>("charges");
    QTest::addColumn<bool>("checksAfterwards"); // the delivery is still checked
    QTest::newRow("send only, delivered")
        << 1 << QByteArray("OK") << QByteArray("succ") << TSendState::Delivered << 1 << false;
    QTest::newRow("send only, failed") << 1 << QByteArray("OK") << QByteArray("fail") << TSendState::Failed << 0
                                       << false;
    QTest::newRow("both, delivered") << 2 << QByteArray("OK") << QByteArray("succ") << TSendState::Delivered << 1
                                     << false;
    QTest::newRow("not taken") << 1 << QByteArray("parameter_error") << QByteArray("succ") << TSendState::SubmitFailed
                               << 0 << false;
    QTest::newRow("no state yet") << 1 << QByteArray("OK") << QByteArray("no_sms") << TSendState::Checking << 0 << true;
}

void TestNumberTask::sending() {
    QFETCH(int, protype);
    QFETCH(QByteArray, sendAnswer);
    QFETCH(QByteArray, statusAnswer);
    QFETCH(TSendState, final);
    QFETCH(int, charges);
    QFETCH(bool, checksAfterwards);

    // A one-second interval, so the 5000 ms step at the end leaves room for further delivery
    // checks while the state is still unknown.
    sys.SetGetCodeTime(1);
    server->script(kPoll, "not_receive");
    server->script(QStringLiteral("sendSms"), sendAnswer);
    server->script(QStringLiteral("getSmsStatus"), statusAnswer);
    std::unique_ptr<TNumberTask> task = makeTask(protype, false);
    QSignalSpy charged(task.get(), &TNumberTask::Charged);
    QSignalSpy submitted(task.get(), &TNumberTask::SmsSubmitted);
    QSignalSpy failed(task.get(), &TNumberTask::RequestFailed);
    task->Start();
    // A send-only task starts in SendOnly instead of waiting for SMS.
    QCOMPARE(task->State(), protype == 1 ? TTaskState::SendOnly : TTaskState::Waiting);
    task->Send(QStringLiteral("10086"), QStringLiteral("退订"));
    // Send only starts the request: the state is Submitting and SmsSubmitted has fired with the
    // recipient before anything is answered.
    QCOMPARE(task->SendState(), TSendState::Submitting);
    QCOMPARE(submitted.size(), 1);
    QCOMPARE(submitted.first().at(0).toString(), QStringLiteral("10086"));
    // Runs until the expected send state; for the row with no state yet it also waits for at least
    // two delivery checks, showing that checks repeat.
    QVERIFY(StepClockUntil(
        *platform, [&] { return task->SendState() == final && (checksAfterwards ? task->SendChecks() >= 2 : true); }));
    // Only a delivered SMS is charged.
    QCOMPARE(charged.size(), charges);
    // RequestFailed fires only when the service does not take the SMS, and it carries the service
    // word's message.
    QCOMPARE(failed.isEmpty(), sendAnswer == "OK");
    if (!failed.isEmpty())
        QCOMPARE(failed.first().first().value<TServiceFailure>().Message(), QStringLiteral("参数错误！"));
    const int checks = server->requestsOf(QStringLiteral("getSmsStatus")).size();
    QVERIFY(StepClock(*platform, 5000));
    QVERIFY(WaitForRequests());
    // Further delivery checks go out only while the delivery state is still unknown.
    QCOMPARE(server->requestsOf(QStringLiteral("getSmsStatus")).size() > checks, checksAfterwards);
    // The SMS itself is submitted exactly once.
    QCOMPARE(server->requestsOf(QStringLiteral("sendSms")).size(), 1);
}

void TestNumberTask::sendWaitsForPoll() {
    sys.SetGetCodeTime(1);
    server->script(kPoll, "not_receive");
    // Held, so the poll is still out when Send is called.
    server->hold(kPoll);
    server->script(QStringLiteral("sendSms"), "OK");
    server->script(QStringLiteral("getSmsStatus"), "succ");
    std::unique_ptr<TNumberTask> task = makeTask(2, false);
    QSignalSpy states(task.get(), &TNumberTask::SendStateChanged);
    task->Start();
    // With the one-second interval this brings the first poll.
    platform->advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(server->requestsOf(kPoll).size(), 1, 20000);
    task->Send(QStringLiteral("10086"), QStringLiteral("退订"));
    // A send issued while a poll is out is queued, and nothing goes to sendSms until that poll has
    // its answer.
    QCOMPARE(task->SendState(), TSendState::Queued);
    QCOMPARE(server->requestsOf(QStringLiteral("sendSms")).size(), 0);
    server->release();
    // Once the poll answers, the queued send goes out by itself, without moving the clock.
    QTRY_COMPARE_WITH_TIMEOUT(task->SendState(), TSendState::Submitted, 20000);
    QVERIFY(StepClockUntil(*platform, [&] { return task->SendState() == TSendState::Delivered; }));
    QList<TSendState> seen;
    for (const QList<QVariant>& s : states)
        seen.append(s.first().value<TSendState>());
    // Queued, Submitting and Submitted come first and Delivered last, whatever checks lie between
    // them.
    QCOMPARE(seen.first(), TSendState::Queued);
    QCOMPARE(seen.at(1), TSendState::Submitting);
    QCOMPARE(seen.at(2), TSendState::Submitted);
    QCOMPARE(seen.last(), TSendState::Delivered);
}

void TestNumberTask::resumeAfterRestart() {
    // Every poll returns a second SMS with a different code.
    server->script(kPoll, "13800000001|激活码 5678");
    std::unique_ptr<TNumberTask> task = makeTask(0, true);
    QSignalSpy charged(task.get(), &TNumberTask::Charged);
    THistorySms before;
    before.text = QStringLiteral("验证码1234");
    before.code = QStringLiteral("1234");
    // Resume counts 200000 ms as already used and restores the SMS received earlier, leaving
    // 100000 ms.
    task->Resume(200000, {before});
    QCOMPARE(task->TimeLeftMs(), 100000);
    QCOMPARE(task->Sms().size(), 1);
    // Locked, so the task keeps polling after the new SMS until its time runs out.
    task->Start();
    QVERIFY(StepClockUntil(*platform, [&] { return task->Sms().size() == 2; }));
    QCOMPARE(task->Sms().last().code, QStringLiteral("5678"));
    QCOMPARE(charged.size(), 0); // charged before the restart
    QVERIFY(StepClockUntil(*platform, [&] { return task->State() == TTaskState::TimedOut; }));
    // The timeout comes at least 100000 ms after 1'000'000, the value the test takes as the
    // clock's start, and less than one 60-second interval plus two seconds after that.
    QVERIFY(platform->now - 1'000'000 >= 100000);
    QVERIFY(platform->now - 1'000'000 < 100000 + 62000);
}

void TestNumberTask::noExtractionWithoutSettings() {
    server->script(kPoll, "13800000001|验证码1234");
    // Only pid and number are set; key, project, protype and lock keep their defaults.
    THistoryTask spec;
    spec.pid = QStringLiteral("7");
    spec.mobile = QStringLiteral("13800000001");
    // Without settings the SMS is still kept, but no code is taken from it and polling uses the
    // task's own default interval.
    TNumberTask task(*client, spec, nullptr);
    task.Start();
    QVERIFY(StepClockUntil(*platform, [&] { return task.State() == TTaskState::Received; }));
    QCOMPARE(task.Sms().first().code, QString());
    QVERIFY(StepClock(*platform, 1000)); // polled within the default three seconds
}

QTEST_GUILESS_MAIN(TestNumberTask)
#include "tst_numbertask.moc"
