/*
 * Runs QTimer-like timers on the shared TPollClock. start schedules the timer at the clock's now
 * plus the interval. Due reschedules a repeating timer and then emits timeout. setInterval on a
 * running timer starts it again from now.
 */
#include "polltimer.h"

#include <algorithm>

TPollTimer::TPollTimer(QObject* parent) : QObject(parent) {}

TPollTimer::~TPollTimer() = default;

void TPollTimer::setInterval(int ms) {
    intervalMs = ms;
    // A stopped timer only takes the new interval and stays stopped.
    if (isActive())
        start();
}

void TPollTimer::start() {
    // Never due within the wake-up under way.
    TPollClock::Instance().Schedule(this, TPollClock::Now() + std::max(1, intervalMs));
}

void TPollTimer::stop() {
    TPollClock::Cancel(this);
}

int TPollTimer::remainingTime() const {
    if (!isActive())
        return -1;
    return static_cast<int>(std::max<qint64>(0, DueMs() - TPollClock::Now()));
}

void TPollTimer::Due(qint64 nowMs) {
    // Rescheduled before timeout is emitted, so a receiver that calls stop or start inside timeout
    // decides the next due time.
    if (!singleShot) // repeats unless its receiver says otherwise
        TPollClock::Instance().Schedule(this, nowMs + std::max(1, intervalMs));
    Q_EMIT timeout();
}
