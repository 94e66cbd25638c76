#include "polltimer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

class TestPollTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repeatsUntilStopped();
    void restartPostpones();
    void firesInDueOrder();
    void timeoutMayDeleteTimers();
    void othersGoOnDuringANestedLoop();
};

void TestPollTimer::repeatsUntilStopped() {
    TPollTimer timer;
    timer.setInterval(30);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    QElapsedTimer clock;
    clock.start();
    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(timeouts.size() >= 3, 10000);
    QVERIFY(clock.elapsed() >= 3 * 30);
    timer.stop();
    QVERIFY(!timer.isActive());
    const qsizetype fired = timeouts.size();
    QTest::qWait(200); // nothing may come after stop()
    QCOMPARE(timeouts.size(), fired);
}

void TestPollTimer::restartPostpones() {
    TPollTimer timer;
    timer.setInterval(300);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    timer.start();
    QTest::qWait(100);
    QElapsedTimer sinceRestart;
    sinceRestart.start();
    timer.start();
    QVERIFY(timeouts.wait(10000));
    QVERIFY2(sinceRestart.elapsed() >= 300, qPrintable(QString::number(sinceRestart.elapsed())));
}

void TestPollTimer::firesInDueOrder() {
    std::vector<std::unique_ptr<TPollTimer>> timers;
    QList<int> order;
    for (const int ms : {90, 10, 60, 30}) {
        auto& timer = timers.emplace_back(std::make_unique<TPollTimer>());
        timer->setInterval(ms);
        connect(timer.get(), &TPollTimer::timeout, this, [&order, t = timer.get(), ms] {
            t->stop();
            order.append(ms);
        });
        timer->start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 4, 10000);
    QCOMPARE(order, (QList<int>{10, 30, 60, 90}));
}

void TestPollTimer::timeoutMayDeleteTimers() {
    // The first to fire deletes every timer, itself included, as a frame that goes away takes its timer along.
    QList<TPollTimer*> timers;
    int fired = 0;
    for (int n = 0; n < 10; ++n) {
        auto* timer = new TPollTimer;
        timer->setInterval(20);
        connect(timer, &TPollTimer::timeout, this, [&] {
            ++fired;
            qDeleteAll(std::exchange(timers, {}));
        });
        timers.append(timer);
        timer->start();
    }
    QTRY_COMPARE_WITH_TIMEOUT(fired, 1, 10000);
    QTest::qWait(100);
    QCOMPARE(fired, 1);
}

void TestPollTimer::othersGoOnDuringANestedLoop() {
    // One frame's timeout opens a message box; the other frames keep polling under it.
    TPollTimer boxed;
    TPollTimer other;
    boxed.setInterval(10);
    other.setInterval(50);
    int otherFired = 0;
    int firedUnderTheBox = -1;
    connect(&other, &TPollTimer::timeout, this, [&] { ++otherFired; });
    connect(&boxed, &TPollTimer::timeout, this, [&] {
        boxed.stop();
        QEventLoop box;
        QTimer::singleShot(600, &box, &QEventLoop::quit);
        const int before = otherFired;
        box.exec();
        firedUnderTheBox = otherFired - before;
    });
    other.start();
    boxed.start();
    QTRY_VERIFY_WITH_TIMEOUT(firedUnderTheBox >= 0, 10000);
    QVERIFY2(firedUnderTheBox >= 2, qPrintable(QString::number(firedUnderTheBox)));
}

QTEST_MAIN(TestPollTimer)
#include "tst_polltimer.moc"
