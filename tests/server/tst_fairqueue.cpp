// The lanes that keep costly requests apart: who goes next, one job per client at a time, and what is turned
// away.
#include "workqueue.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Keeps the queue's one thread busy until opened, so that what is posted meanwhile waits.
class Gate {
public:
    void wait() {
        entered_ = true;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    bool entered() const { return entered_; }

private:
    std::atomic<bool> entered_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// What ran, in order: the job's name, or "-" and the name when it was turned away.
class Trail {
public:
    void add(const std::string& what) {
        std::lock_guard lock(mutex_);
        seen_.push_back(what);
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

} // namespace

class TestFairQueue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void order_data();
    void order();
    void limits();
    void staleAndStopped();
    void lowRanksLeaveAThread();
};

void TestFairQueue::order_data() {
    // Jobs posted while the one thread is busy, as "key:rank:name"; then the order they run in.
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("lowest rank first") << QStringList{"a:5:a1", "b:1:b1", "c:0:c1"} << QStringList{"c1", "b1", "a1"};
    QTest::newRow("one key keeps its order")
        << QStringList{"a:1:a1", "a:1:a2", "b:1:b1"} << QStringList{"b1", "a1", "a2"};
    QTest::newRow("who keeps sending goes after who asks once")
        << QStringList{"b:1:b1", "a:1:a1", "a:1:a2", "a:1:a3"} << QStringList{"b1", "a1", "a2", "a3"};
    QTest::newRow("few waiting: oldest of a rank first") << QStringList{"a:1:a1", "b:1:b1"} << QStringList{"a1", "b1"};
    QTest::newRow("a crowd: newest of a rank first, until it thins")
        << QStringList{"a:1:a1", "b:1:b1", "c:1:c1", "d:1:d1"} << QStringList{"d1", "c1", "a1", "b1"};
}

void TestFairQueue::order() {
    QFETCH(QStringList, posted);
    QFETCH(QStringList, ran);
    FairQueue::Limits limits;
    limits.threads = 1;
    FairQueue queue(limits);
    Gate gate;
    Trail trail;
    QVERIFY(queue.Post("busy", {}, [&gate] { gate.wait(); }, {}));
    QTRY_VERIFY(gate.entered()); // the busy job has left the queue before the others come
    for (const QString& job : posted) {
        const std::string key = job.section(u':', 0, 0).toStdString();
        const int rank = job.section(u':', 1, 1).toInt();
        const std::string name = job.section(u':', 2).toStdString();
        QVERIFY(queue.Post(
            key, [rank] { return rank; }, [&trail, name] { trail.add(name); },
            [&trail, name] { trail.add("-" + name); }));
    }
    gate.open();
    QTRY_COMPARE(trail.seen().size(), size_t(posted.size()));
    QStringList order;
    for (const std::string& name : trail.seen())
        order.append(QString::fromStdString(name));
    QCOMPARE(order, ran);
}

void TestFairQueue::limits() {
    // Beyond the waiting room in all, or of one key, a job is turned away at once and never runs.
    FairQueue::Limits limits;
    limits.threads = 1;
    limits.waiting = 3;
    limits.waitingPerKey = 2;
    FairQueue queue(limits);
    Gate gate;
    Trail trail;
    QVERIFY(queue.Post("busy", {}, [&gate] { gate.wait(); }, {}));
    QTRY_VERIFY(gate.entered());
    const auto post = [&](const std::string& key, const std::string& name) {
        return queue.Post(
            key, {}, [&trail, name] { trail.add(name); }, [&trail, name] { trail.add("-" + name); });
    };
    QVERIFY(post("a", "a1"));
    QVERIFY(post("a", "a2"));
    QVERIFY(!post("a", "a3"));
    QVERIFY(post("b", "b1"));
    QVERIFY(!post("c", "c1"));
    gate.open();
    QTRY_COMPARE(trail.seen().size(), size_t(3));
    QVERIFY(post("c", "c2")); // room again
    QTRY_COMPARE(trail.seen().size(), size_t(4));
    QCOMPARE(trail.seen().back(), std::string("c2"));
}

void TestFairQueue::staleAndStopped() {
    // A job that waited past the longest wait is turned away when a thread comes free; at the stop, whatever
    // waits is turned away and the running job ends.
    FairQueue::Limits limits;
    limits.threads = 1;
    limits.longestWaitMs = 100;
    auto queue = std::make_unique<FairQueue>(limits);
    Gate gate;
    Trail trail;
    QVERIFY(queue->Post("busy", {}, [&gate] { gate.wait(); }, {}));
    QTRY_VERIFY(gate.entered());
    QVERIFY(queue->Post(
        "a", {}, [&trail] { trail.add("a1"); }, [&trail] { trail.add("-a1"); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QVERIFY(queue->Post(
        "b", {}, [&trail] { trail.add("b1"); }, [&trail] { trail.add("-b1"); }));
    gate.open();
    QTRY_COMPARE(trail.seen(), (std::vector<std::string>{"-a1", "b1"}));

    Gate second;
    QVERIFY(queue->Post("busy", {},
                        [&second, &trail] {
                            second.wait();
                            trail.add("busy");
                        },
                        {}));
    QTRY_VERIFY(second.entered());
    QVERIFY(queue->Post(
        "c", {}, [&trail] { trail.add("c1"); }, [&trail] { trail.add("-c1"); }));
    std::thread stopper([&queue] { queue->Stop(); });
    QTRY_COMPARE(trail.seen().size(), size_t(3));
    QCOMPARE(trail.seen().back(), std::string("-c1"));
    second.open();
    stopper.join();
    QCOMPARE(trail.seen().back(), std::string("busy"));
    QVERIFY(!queue->Post("d", {}, [&trail] { trail.add("d1"); }, {}));
}

void TestFairQueue::lowRanksLeaveAThread() {
    // Jobs of a low rank never take every thread: while one runs, the next of them waits and a better one
    // takes the free thread at once.
    FairQueue::Limits limits;
    limits.threads = 2;
    limits.lowRank = 2;
    limits.lowRankThreads = 1;
    FairQueue queue(limits);
    Gate gate;
    Trail trail;
    QVERIFY(queue.Post(
        "a", [] { return 5; }, [&gate] { gate.wait(); }, {}));
    QTRY_VERIFY(gate.entered());
    QVERIFY(queue.Post(
        "b", [] { return 5; }, [&trail] { trail.add("b1"); }, [&trail] { trail.add("-b1"); }));
    QVERIFY(queue.Post(
        "c", [] { return 1; }, [&trail] { trail.add("c1"); }, [&trail] { trail.add("-c1"); }));
    QTRY_COMPARE(trail.seen(), std::vector<std::string>{"c1"});
    gate.open();
    QTRY_COMPARE(trail.seen(), (std::vector<std::string>{"c1", "b1"}));
}

QTEST_GUILESS_MAIN(TestFairQueue)
#include "tst_fairqueue.moc"
