#include "polltimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <set>
#include <utility>

// The one timer behind all poll timers: the due ones in order of their due time.
class TPollClock final : public QObject {
public:
    static TPollClock& Instance() {
        if (!clock)
            clock = new TPollClock(QCoreApplication::instance()); // lives as long as the application
        return *clock;
    }
    static TPollClock* Existing() { return clock; }

    qint64 Now() const { return elapsed.elapsed(); }

    void Add(TPollTimer* timer) {
        due.emplace(timer->dueMs, timer);
        Schedule();
    }

    void Remove(TPollTimer* timer) { due.erase({timer->dueMs, timer}); }

private:
    explicit TPollClock(QObject* parent) : QObject(parent) {
        elapsed.start();
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        connect(&wake, &QTimer::timeout, this, &TPollClock::Fire);
    }

    // Wakes for the earliest due timer, but not sooner than a slice after the last wake-up.
    void Schedule() {
        if (due.empty())
            return;
        const qint64 at = std::max(due.begin()->first, lastWakeMs + TPollTimer::kSliceMs);
        if (wake.isActive() && wakeAtMs == at)
            return;
        wakeAtMs = at;
        wake.start(static_cast<int>(std::max<qint64>(0, at - Now())));
    }

    void Fire() {
        lastWakeMs = Now();
        // Taken one at a time: a timeout may start or stop any poll timer, itself included.
        while (!due.empty() && due.begin()->first <= lastWakeMs) {
            TPollTimer* timer = due.begin()->second;
            due.erase(due.begin());
            timer->dueMs = lastWakeMs + std::max(1, timer->intervalMs); // repeats unless its receiver says otherwise
            due.emplace(timer->dueMs, timer);
            Schedule(); // a timeout may run a nested event loop (a message box): the other timers go on meanwhile
            Q_EMIT timer->timeout();
        }
        Schedule();
    }

    QElapsedTimer elapsed;
    QTimer wake;
    qint64 wakeAtMs = 0;
    qint64 lastWakeMs = -TPollTimer::kSliceMs;
    std::set<std::pair<qint64, TPollTimer*>> due;
    static inline QPointer<TPollClock> clock;
};

TPollTimer::TPollTimer(QObject* parent) : QObject(parent) {}

TPollTimer::~TPollTimer() {
    stop();
}

void TPollTimer::start() {
    TPollClock& clock = TPollClock::Instance();
    if (isActive())
        clock.Remove(this);
    dueMs = clock.Now() + std::max(1, intervalMs); // never due within the wake-up under way
    clock.Add(this);
}

void TPollTimer::stop() {
    if (!isActive())
        return;
    if (TPollClock* clock = TPollClock::Existing()) // gone with the application otherwise
        clock->Remove(this);
    dueMs = -1;
}
