#include "gethttp.h"
#include "scriptedserver.h"

#include <QSignalSpy>
#include <QTest>

// The request worker given up on in each way its owners do it: before it starts, while it waits out its delay,
// while its answer is out, more than once. Each must end with one finished, an empty answer, and a worker
// that can be freed (the sanitizers watch for a second ending).
class TestGetHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void interruptions_data();
    void interruptions();
    void answerAfterInterruptions();
};

void TestGetHttp::interruptions_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("beforeStart");
    QTest::addColumn<int>("times");
    QTest::newRow("before start") << 0 << true << 1;
    QTest::newRow("during the delay") << 60000 << false << 1;
    QTest::newRow("answer out") << 0 << false << 1;
    QTest::newRow("answer out, three times") << 0 << false << 3;
    QTest::newRow("during the delay, twice") << 60000 << false << 2;
}

void TestGetHttp::interruptions() {
    QFETCH(int, delayMs);
    QFETCH(bool, beforeStart);
    QFETCH(int, times);
    ScriptedServer server;
    server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|验证码1234");
    server.hold(QStringLiteral("getVcodeAndHoldMobilenum"));
    auto worker = std::make_unique<TGetHttp>(
        QStringLiteral("getVcodeAndHoldMobilenum"),
        server.baseUrl() + QStringLiteral("http.aspx?action=getVcodeAndHoldMobilenum"), delayMs);
    QSignalSpy finished(worker.get(), &TGetHttp::finished);
    if (beforeStart)
        worker->requestInterruption();
    worker->start();
    if (!beforeStart && delayMs == 0)
        QTRY_COMPARE_WITH_TIMEOUT(server.requestsOf(QStringLiteral("getVcodeAndHoldMobilenum")).size(), 1, 20000);
    for (int n = 0; n < times && !beforeStart; ++n)
        worker->requestInterruption();
    QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    QCOMPARE(finished.size(), 1);
    QVERIFY(worker->sRtn.isEmpty());
    server.release();
    worker.reset();
}

void TestGetHttp::answerAfterInterruptions() {
    // Many workers out at once, every other one given up on twice: each ends once, and each one not given up
    // on with its answer.
    ScriptedServer server;
    server.script(QStringLiteral("a"), "OK|a");
    std::vector<std::unique_ptr<TGetHttp>> workers;
    std::vector<std::unique_ptr<QSignalSpy>> ends;
    for (int n = 0; n < 40; ++n) {
        workers.push_back(std::make_unique<TGetHttp>(QStringLiteral("a"),
                                                     server.baseUrl() + QStringLiteral("http.aspx?action=a"), 0));
        ends.push_back(std::make_unique<QSignalSpy>(workers.back().get(), &TGetHttp::finished));
        workers.back()->start();
        if (n % 2) {
            workers.back()->requestInterruption();
            workers.back()->requestInterruption();
        }
    }
    for (const auto& worker : workers)
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 20000);
    for (size_t n = 0; n < workers.size(); ++n) {
        QCOMPARE(ends[n]->size(), 1);
        if (n % 2 == 0)
            QCOMPARE(workers[n]->sRtn, QStringLiteral("OK|a"));
    }
}

QTEST_MAIN(TestGetHttp)
#include "tst_gethttp.moc"
