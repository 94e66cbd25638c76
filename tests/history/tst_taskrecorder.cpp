/*
 * Tests the task recorder against a real history store kept in a temporary directory. The number
 * tasks are never started: each test emits their signals by hand and reads the effects back
 * through the store's Search and OpenTasks. init rebuilds the platform, directory, store and
 * recorder before every test function, and cleanup drops them after it. Tests move the recorded
 * clock by adding to platform->wall, and the timestamps they expect follow that value.
 */
#include "clientsession.h"
#include "historystore.h"
#include "numbertask.h"
#include "recordingplatform.h"
#include "taskrecorder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The recorder against a real history file, with number tasks that never start, whose signals the test emits: no
// page, no service, no widget.
class TestTaskRecorder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void followsAFrameToItsEnd();
    void restoredTaskKeepsItsKey();
    void sendOnlyTaskEndsWhenDelivered_data();
    void sendOnlyTaskEndsWhenDelivered();
    void offerRestore_data();
    void offerRestore();

private:
    // A task of key for mobile (of account, "demo" when empty).
    std::unique_ptr<TNumberTask> task(const QString& key, const QString& mobile, int protype = 0,
                                      const QString& account = QString());
    TTaskOutcome outcomeOf(const QString& mobile);

    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<THistoryStore> store;
    std::unique_ptr<TTaskRecorder> recorder;
    // session is declared before client, so it is constructed first; client keeps it and is shared
    // by every task that task() builds.
    TSession session;
    TServiceClient client{session};
};

void TestTaskRecorder::init() {
    platform = std::make_unique<RecordingPlatform>();
    dir = std::make_unique<QTemporaryDir>();
    store = std::make_unique<THistoryStore>(dir->filePath(QStringLiteral("history.db")));
    recorder = std::make_unique<TTaskRecorder>(store.get());
}

// Teardown runs in the reverse order of init: the recorder holds a raw pointer to the store, and
// the store's file lives inside dir, so each goes before what it depends on.
void TestTaskRecorder::cleanup() {
    recorder.reset();
    store.reset();
    dir.reset();
    platform.reset();
}

// Only key, mobile, protype and account vary. The pid and project are fixed, and an empty account
// becomes "demo", the account that OfferRestore is asked about.
std::unique_ptr<TNumberTask> TestTaskRecorder::task(const QString& key, const QString& mobile, int protype,
                                                    const QString& account) {
    THistoryTask t;
    t.key = key;
    t.account = account.isEmpty() ? QStringLiteral("demo") : account;
    t.pid = QStringLiteral("1001");
    t.project = QStringLiteral("淘宝");
    t.protype = protype;
    t.mobile = mobile;
    return std::make_unique<TNumberTask>(client, t, nullptr);
}

// Filters on the mobile as free text and takes the first row's outcome. With no matching row it
// returns -1 cast to TTaskOutcome.
TTaskOutcome TestTaskRecorder::outcomeOf(const QString& mobile) {
    THistoryFilter all;
    all.text = mobile;
    const QList<THistoryRow> rows = store->Search(all);
    return rows.isEmpty() ? TTaskOutcome(-1) : rows.first().outcome;
}

void TestTaskRecorder::followsAFrameToItsEnd() {
    const auto f = task(QStringLiteral("k1"), QStringLiteral("13800000001"));
    // Read before Start, because the row's startedMs must equal this value while the SMS time is
    // expected 5000 later.
    const qint64 startedAt = platform->wall;
    recorder->Start(f.get());
    platform->wall += 5000;
    Q_EMIT f->SmsArrived(QStringLiteral("【淘宝】验证码 482913"), QStringLiteral("482913"), false);
    Q_EMIT f->SmsSubmitted(QStringLiteral("10690000"), QStringLiteral("注册"));
    Q_EMIT f->SendStateChanged(TSendState::Checking); // on the way: nothing kept
    Q_EMIT f->SendStateChanged(TSendState::Delivered);

    // An empty filter lists every row. The Checking state wrote nothing, so there are exactly two
    // rows.
    const QList<THistoryRow> rows = store->Search({});
    QCOMPARE(rows.size(), 2); // the SMS received and the one sent
    for (const THistoryRow& row : rows) {
        QCOMPARE(row.startedMs, startedAt);
        QCOMPARE(row.outcome, TTaskOutcome::Open); // a task that also receives is not done by a send
        if (row.sent) {
            QCOMPARE(row.recipient, QStringLiteral("10690000"));
            QCOMPARE(row.sendState, kSendDelivered); // the history's own word, shown as the window said it
            QCOMPARE(SendStateText(row.sendState), QStringLiteral("发送成功"));
        } else {
            QCOMPARE(row.code, QStringLiteral("482913"));
            QCOMPARE(row.smsMs, startedAt + 5000);
        }
    }
    // Only the task's first end of its own is kept: Received sets CodeReceived, a later TimedOut
    // leaves it, and End from the recorder still overwrites it.
    Q_EMIT f->StateChanged(TTaskState::Received);
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::CodeReceived);
    Q_EMIT f->StateChanged(TTaskState::TimedOut); // a later end of its own changes nothing
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::CodeReceived);
    recorder->End(f->Key(), TTaskOutcome::Released); // what the user did last is its last state
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::Released);
}

void TestTaskRecorder::restoredTaskKeepsItsKey() {
    const auto first = task(QStringLiteral("k1"), QStringLiteral("13800000001"));
    recorder->Start(first.get());
    // Same key and mobile as before. Follow attaches to the existing record instead of starting
    // one, so OpenTasks still holds one task, now with the new SMS under it.
    const auto again = task(QStringLiteral("k1"), QStringLiteral("13800000001")); // the same task in the next run
    recorder->Follow(again.get());
    Q_EMIT again->SmsArrived(QStringLiteral("验证码 1234"), QStringLiteral("1234"), false);
    const QList<TOpenTask> open = store->OpenTasks(QStringLiteral("demo"), 0);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].sms.size(), 1);
    QCOMPARE(open[0].sms[0].code, QStringLiteral("1234"));
}

// Only protype 1 with Delivered ends the task as SmsSent. For example, protype 2 with Delivered
// stays Open because that task still receives. Failed, SubmitFailed and Checking keep it Open, yet
// each still writes its send state.
void TestTaskRecorder::sendOnlyTaskEndsWhenDelivered_data() {
    QTest::addColumn<int>("protype");
    QTest::addColumn<TSendState>("state");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("shown"); // the send's state in the history window
    QTest::newRow("send-only, delivered") << 1 << TSendState::Delivered << int(TTaskOutcome::SmsSent) << "发送成功";
    QTest::newRow("send-only, failed") << 1 << TSendState::Failed << int(TTaskOutcome::Open) << "发送失败！";
    QTest::newRow("send-only, not taken")
        << 1 << TSendState::SubmitFailed << int(TTaskOutcome::Open) << "短信提交失败！";
    QTest::newRow("send-only, still checking") << 1 << TSendState::Checking << int(TTaskOutcome::Open) << "发送中";
    QTest::newRow("receiving, delivered") << 0 << TSendState::Delivered << int(TTaskOutcome::Open) << "发送成功";
    QTest::newRow("both, delivered") << 2 << TSendState::Delivered << int(TTaskOutcome::Open) << "发送成功";
}

void TestTaskRecorder::sendOnlyTaskEndsWhenDelivered() {
    QFETCH(int, protype);
    QFETCH(TSendState, state);
    QFETCH(int, outcome);
    QFETCH(QString, shown);
    const auto f = task(QStringLiteral("k1"), QStringLiteral("13800000001"), protype);
    recorder->Start(f.get());
    Q_EMIT f->SmsSubmitted(QStringLiteral("10690000"), QStringLiteral("注册"));
    Q_EMIT f->SendStateChanged(state);
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome(outcome));
    const QList<THistoryRow> rows = store->Search({});
    // Each case submits exactly one SMS, so exactly one row exists whatever the state.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(SendStateText(rows[0].sendState), shown);
}

// age is added to the clock after the tasks start. At kBudgetMs the demo tasks are past their
// time: the callback is never called, nothing is returned, and the outcome becomes BudgetOver.
void TestTaskRecorder::offerRestore_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("offered");  // the count asked about; 0: not asked
    QTest::addColumn<int>("restored"); // tasks handed back
    QTest::addColumn<int>("outcome");  // of the task afterwards
    const qint64 budget = TNumberTask::kBudgetMs;
    QTest::newRow("accepted") << true << qint64(60000) << 2 << 2 << int(TTaskOutcome::Open);
    QTest::newRow("declined") << false << qint64(60000) << 2 << 0 << int(TTaskOutcome::Removed);
    QTest::newRow("time ran out") << true << budget << 0 << 0 << int(TTaskOutcome::BudgetOver);
}

void TestTaskRecorder::offerRestore() {
    QFETCH(bool, accept);
    QFETCH(qint64, age);
    QFETCH(int, offered);
    QFETCH(int, restored);
    QFETCH(int, outcome);
    // a and b belong to "demo". c belongs to "other" and must stay Open in every case.
    const auto a = task(QStringLiteral("k1"), QStringLiteral("13800000001"));
    const auto b = task(QStringLiteral("k2"), QStringLiteral("13800000002"));
    recorder->Start(a.get());
    recorder->Start(b.get());
    const auto c = task(QStringLiteral("k3"), QStringLiteral("13800000003"), 0, QStringLiteral("other"));
    recorder->Start(c.get()); // another account's task is never offered
    platform->wall += age;

    int asked = 0;
    // The callback gets the number of tasks on offer and returns whether to restore them.
    // Declining marks them Removed, and the returned list holds the tasks handed back.
    const QList<TOpenTask> back = recorder->OfferRestore(QStringLiteral("demo"), [&](qsizetype count) {
        asked = int(count);
        return accept;
    });
    QCOMPARE(asked, offered);
    QCOMPARE(back.size(), restored);
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome(outcome));
    QCOMPARE(outcomeOf(QStringLiteral("13800000003")), TTaskOutcome::Open);
    // What was accepted is offered again only if it stays open; what was declined or ran out never is.
    asked = 0;
    recorder->OfferRestore(QStringLiteral("demo"), [&](qsizetype count) {
        asked = int(count);
        return false;
    });
    QCOMPARE(asked, outcome == int(TTaskOutcome::Open) ? 2 : 0);
}

// Runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestTaskRecorder)
#include "tst_taskrecorder.moc"
