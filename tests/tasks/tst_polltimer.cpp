#include "polltimer.h"
#include "recordingplatform.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

// The timers of the program's clock, moved by the test's clock; the clock's own wake-up on the real one.
class TestPollTimer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void repeatsUntilStopped();
    void singleShot();
    void restartPostpones_data();
    void restartPostpones();
    void firesInDueOrder();
    void equalTimesInOrderOfStart();
    void timeoutMayDeleteTimers();
    void keepsTimeLeftWhenThePlatformChanges();
    void othersGoOnDuringANestedLoop();
    void aBunchDueTogetherLetsTheWindowIn();

private:
    std::unique_ptr<RecordingPlatform> platform;
};

void TestPollTimer::init() {
    platform = std::make_unique<RecordingPlatform>();
}

void TestPollTimer::cleanup() {
    platform.reset();
}

void TestPollTimer::repeatsUntilStopped() {
    TPollTimer timer;
    timer.setInterval(30);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    timer.start();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.remainingTime(), 30);
    platform->advance(29);
    QCOMPARE(timeouts.size(), 0);
    for (int n = 1; n <= 3; ++n) {
        platform->advance(n == 1 ? 1 : 30);
        QCOMPARE(timeouts.size(), n);
    }
    platform->advance(1000); // late: once, and on from then
    QCOMPARE(timeouts.size(), 4);
    QCOMPARE(timer.remainingTime(), 30);
    timer.stop();
    QVERIFY(!timer.isActive());
    QCOMPARE(timer.remainingTime(), -1);
    platform->advance(1000); // nothing may come after stop()
    QCOMPARE(timeouts.size(), 4);
}

void TestPollTimer::singleShot() {
    TPollTimer timer;
    timer.setSingleShot(true);
    timer.setInterval(100);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    timer.start();
    platform->advance(100);
    QCOMPARE(timeouts.size(), 1);
    QVERIFY(!timer.isActive());
    platform->advance(1000);
    QCOMPARE(timeouts.size(), 1);
}

void TestPollTimer::restartPostpones_data() {
    QTest::addColumn<bool>("bySetInterval"); // as a QTimer's, a new interval restarts a running timer
    QTest::newRow("start") << false;
    QTest::newRow("setInterval") << true;
}

void TestPollTimer::restartPostpones() {
    QFETCH(bool, bySetInterval);
    TPollTimer timer;
    timer.setInterval(300);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    timer.start();
    platform->advance(100);
    if (bySetInterval)
        timer.setInterval(300);
    else
        timer.start();
    platform->advance(299);
    QCOMPARE(timeouts.size(), 0);
    platform->advance(1);
    QCOMPARE(timeouts.size(), 1);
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
    platform->advance(100); // all due at once: still in the order they came due
    QCOMPARE(order, (QList<int>{10, 30, 60, 90}));
}

void TestPollTimer::equalTimesInOrderOfStart() {
    std::vector<std::unique_ptr<TPollTimer>> timers;
    QList<int> order;
    for (int n = 0; n < 20; ++n) {
        auto& timer = timers.emplace_back(std::make_unique<TPollTimer>());
        timer->setSingleShot(true);
        timer->setInterval(50);
        connect(timer.get(), &TPollTimer::timeout, this, [&order, n] { order.append(n); });
    }
    for (int n = 19; n >= 0; --n)
        timers[n]->start();
    platform->advance(50);
    QList<int> started;
    for (int n = 19; n >= 0; --n)
        started.append(n);
    QCOMPARE(order, started);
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
    platform->advance(20);
    QCOMPARE(fired, 1);
    platform->advance(100);
    QCOMPARE(fired, 1);
}

void TestPollTimer::keepsTimeLeftWhenThePlatformChanges() {
    TPollTimer timer;
    timer.setInterval(1000);
    QSignalSpy timeouts(&timer, &TPollTimer::timeout);
    timer.start();
    platform->advance(400);
    platform.reset(); // the real clock, then another test clock
    platform = std::make_unique<RecordingPlatform>();
    QVERIFY(timer.remainingTime() <= 600);
    platform->advance(timer.remainingTime() - 1);
    QCOMPARE(timeouts.size(), 0);
    platform->advance(1);
    QCOMPARE(timeouts.size(), 1);
}

void TestPollTimer::othersGoOnDuringANestedLoop() {
    // One frame's timeout opens a message box; the other frames keep polling under it. The clock's own wake-up
    // does that, on the real clock.
    platform.reset();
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
        const int before = otherFired;
        connect(&other, &TPollTimer::timeout, &box, [&] {
            if (otherFired - before >= 2)
                box.quit();
        });
        QTimer::singleShot(20000, &box, &QEventLoop::quit);
        box.exec();
        firedUnderTheBox = otherFired - before;
    });
    other.start();
    boxed.start();
    QTRY_VERIFY_WITH_TIMEOUT(firedUnderTheBox >= 0, 30000);
    QCOMPARE(firedUnderTheBox, 2);
}

void TestPollTimer::aBunchDueTogetherLetsTheWindowIn() {
    // A hundred polls came due together, each a few milliseconds of work: on its own wake-up the clock fires them
    // a budget at a time, and what the window queued meanwhile (a paint, a key) runs between the slices.
    platform.reset();
    std::vector<std::unique_ptr<TPollTimer>> timers;
    int fired = 0;
    int firedBeforeTheWindow = -1;
    for (int n = 0; n < 100; ++n) {
        timers.push_back(std::make_unique<TPollTimer>());
        TPollTimer* timer = timers.back().get();
        timer->setInterval(10);
        timer->setSingleShot(true);
        connect(timer, &TPollTimer::timeout, this, [&] {
            if (++fired == 1) // the window's own event, queued while the bunch fires
                QTimer::singleShot(0, this, [&] { firedBeforeTheWindow = fired; });
            QElapsedTimer work;
            work.start();
            while (work.elapsed() < 2) {
            }
        });
    }
    for (const auto& timer : timers)
        timer->start();
    QTRY_COMPARE_WITH_TIMEOUT(fired, 100, 30000);
    QVERIFY2(firedBeforeTheWindow > 0 && firedBeforeTheWindow < 100, qPrintable(QString::number(firedBeforeTheWindow)));
    QVERIFY(firedBeforeTheWindow <= 1 + TPollClock::kFireBudgetMs / 2 + 1);
}

QTEST_MAIN(TestPollTimer)
#include "tst_polltimer.moc"
