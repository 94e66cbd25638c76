#include "framemob.h"
#include "historystore.h"
#include "recordingplatform.h"
#include "taskrecorder.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The recorder against a real history file, with bare frames whose signals the test emits: no page, no service.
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
    std::unique_ptr<Tframemob> frame(const QString& key, quint8 protype = 0);
    THistoryTask task(const QString& mobile) const;
    TTaskOutcome outcomeOf(const QString& mobile);

    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<THistoryStore> store;
    std::unique_ptr<TTaskRecorder> recorder;
};

void TestTaskRecorder::init() {
    platform = std::make_unique<RecordingPlatform>();
    dir = std::make_unique<QTemporaryDir>();
    store = std::make_unique<THistoryStore>(dir->filePath(QStringLiteral("history.db")));
    recorder = std::make_unique<TTaskRecorder>(store.get());
}

void TestTaskRecorder::cleanup() {
    recorder.reset();
    store.reset();
    dir.reset();
    platform.reset();
}

std::unique_ptr<Tframemob> TestTaskRecorder::frame(const QString& key, quint8 protype) {
    auto f = std::make_unique<Tframemob>(nullptr);
    f->historyKey = key;
    f->protype = protype;
    return f;
}

THistoryTask TestTaskRecorder::task(const QString& mobile) const {
    THistoryTask t;
    t.account = QStringLiteral("demo");
    t.pid = QStringLiteral("1001");
    t.project = QStringLiteral("淘宝");
    t.mobile = mobile;
    return t;
}

TTaskOutcome TestTaskRecorder::outcomeOf(const QString& mobile) {
    THistoryFilter all;
    all.text = mobile;
    const QList<THistoryRow> rows = store->Search(all);
    return rows.isEmpty() ? TTaskOutcome(-1) : rows.first().outcome;
}

void TestTaskRecorder::followsAFrameToItsEnd() {
    const auto f = frame(QStringLiteral("k1"));
    const qint64 startedAt = platform->wall;
    recorder->Start(f.get(), task(QStringLiteral("13800000001")));
    platform->wall += 5000;
    Q_EMIT f->SmsArrived(QStringLiteral("【淘宝】验证码 482913"), QStringLiteral("482913"));
    Q_EMIT f->SmsSubmitted(QStringLiteral("10690000"), QStringLiteral("注册"));
    Q_EMIT f->SendFinished(QStringLiteral("发送成功"));

    const QList<THistoryRow> rows = store->Search({});
    QCOMPARE(rows.size(), 2); // the SMS received and the one sent
    for (const THistoryRow& row : rows) {
        QCOMPARE(row.startedMs, startedAt);
        QCOMPARE(row.outcome, TTaskOutcome::Open); // a task that also receives is not done by a send
        if (row.sent) {
            QCOMPARE(row.recipient, QStringLiteral("10690000"));
            QCOMPARE(row.sendState, QStringLiteral("发送成功"));
        } else {
            QCOMPARE(row.code, QStringLiteral("482913"));
            QCOMPARE(row.smsMs, startedAt + 5000);
        }
    }
    Q_EMIT f->PollingEnded(TTaskOutcome::CodeReceived);
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::CodeReceived);
    recorder->End(f->historyKey, TTaskOutcome::BudgetOver); // a later end of its own changes nothing
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::CodeReceived);
    recorder->End(f->historyKey, TTaskOutcome::Released); // what the user did last is its last state
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome::Released);
}

void TestTaskRecorder::restoredTaskKeepsItsKey() {
    const auto first = frame(QStringLiteral("k1"));
    recorder->Start(first.get(), task(QStringLiteral("13800000001")));
    const auto again = frame(QStringLiteral("k1")); // the same task in the next run
    recorder->Follow(again.get());
    Q_EMIT again->SmsArrived(QStringLiteral("验证码 1234"), QStringLiteral("1234"));
    const QList<TOpenTask> open = store->OpenTasks(QStringLiteral("demo"), 0);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].sms.size(), 1);
    QCOMPARE(open[0].sms[0].code, QStringLiteral("1234"));
}

void TestTaskRecorder::sendOnlyTaskEndsWhenDelivered_data() {
    QTest::addColumn<int>("protype");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("outcome");
    QTest::newRow("send-only, delivered") << 1 << QStringLiteral("发送成功") << int(TTaskOutcome::SmsSent);
    QTest::newRow("send-only, failed") << 1 << QStringLiteral("发送失败！") << int(TTaskOutcome::Open);
    QTest::newRow("receiving, delivered") << 0 << QStringLiteral("发送成功") << int(TTaskOutcome::Open);
    QTest::newRow("both, delivered") << 2 << QStringLiteral("发送成功") << int(TTaskOutcome::Open);
}

void TestTaskRecorder::sendOnlyTaskEndsWhenDelivered() {
    QFETCH(int, protype);
    QFETCH(QString, state);
    QFETCH(int, outcome);
    const auto f = frame(QStringLiteral("k1"), quint8(protype));
    recorder->Start(f.get(), task(QStringLiteral("13800000001")));
    Q_EMIT f->SmsSubmitted(QStringLiteral("10690000"), QStringLiteral("注册"));
    Q_EMIT f->SendFinished(state);
    QCOMPARE(outcomeOf(QStringLiteral("13800000001")), TTaskOutcome(outcome));
}

void TestTaskRecorder::offerRestore_data() {
    QTest::addColumn<bool>("accept");
    QTest::addColumn<qint64>("age");
    QTest::addColumn<int>("offered");  // the count asked about; 0: not asked
    QTest::addColumn<int>("restored"); // tasks handed back
    QTest::addColumn<int>("outcome");  // of the task afterwards
    const qint64 budget = Tframemob::kTaskBudgetMs;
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
    const auto a = frame(QStringLiteral("k1"));
    const auto b = frame(QStringLiteral("k2"));
    recorder->Start(a.get(), task(QStringLiteral("13800000001")));
    recorder->Start(b.get(), task(QStringLiteral("13800000002")));
    THistoryTask other = task(QStringLiteral("13800000003"));
    other.account = QStringLiteral("other");
    const auto c = frame(QStringLiteral("k3"));
    recorder->Start(c.get(), other); // another account's task is never offered
    platform->wall += age;

    int asked = 0;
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

QTEST_MAIN(TestTaskRecorder)
#include "tst_taskrecorder.moc"
