/*
 * Keeps one ordered map of due entries, keyed by due time and then scheduling sequence, and one
 * single-shot QTimer. Schedule and Cancel edit the map and re-aim the timer; Fire takes due
 * entries off in order and calls their Due. The single instance is parented to the application and
 * tracked by a QPointer, so the static Cancel and FireDue do nothing once it is gone.
 */
#include "pollclock.h"

#include "platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>

#include <algorithm>
#include <limits>

namespace {
QPointer<TPollClock> theClock;
}

TPollClock::TDue::~TDue() {
    Cancel(this);
}

TPollClock& TPollClock::Instance() {
    if (!theClock)
        theClock = new TPollClock(QCoreApplication::instance());
    return *theClock;
}

qint64 TPollClock::Now() {
    return Platform::current().tickMs();
}

TPollClock::TPollClock(QObject* parent) : QObject(parent) {
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    connect(&wake, &QTimer::timeout, this, &TPollClock::Wake);
}

void TPollClock::Schedule(TDue* entry, qint64 atMs) {
    if (entry->Scheduled())
        due.erase(entry->key);
    // The increasing counter breaks ties: two entries due at 1000 fire in the order they were
    // scheduled.
    entry->key = {atMs, ++scheduled};
    due.emplace(entry->key, entry);
    ScheduleWake();
}

void TPollClock::Cancel(TDue* entry) {
    if (!entry->Scheduled())
        return;
    if (theClock) // gone with the application otherwise
        theClock->due.erase(entry->key);
    entry->key = {-1, 0};
}

void TPollClock::ScheduleWake() {
    if (due.empty()) {
        wake.stop();
        return;
    }
    // Wake-ups are at least kSliceMs apart: with the last wake at 1000 and an entry due at 1010,
    // the timer aims at 1050.
    const qint64 at = std::max(due.begin()->first.first, lastWakeMs + kSliceMs);
    if (wake.isActive() && wakeAtMs == at)
        return;
    wakeAtMs = at;
    wake.start(static_cast<int>(std::clamp<qint64>(at - Now(), 0, std::numeric_limits<int>::max())));
}

void TPollClock::Wake() {
    Fire(true);
}

void TPollClock::Fire(bool budgeted) {
    const qint64 now = Now();
    lastWakeMs = now;
    QElapsedTimer spent;
    spent.start();
    // Taken one at a time: an entry may schedule or cancel any other, or delete it.
    while (!due.empty() && due.begin()->first.first <= now) {
        if (budgeted && spent.elapsed() >= kFireBudgetMs) {
            wakeAtMs = now;
            wake.start(0); // after what the window has queued meanwhile
            return;
        }
        TDue* entry = due.begin()->second;
        due.erase(due.begin());
        entry->key = {-1, 0};
        ScheduleWake(); // it may run a nested event loop (a message box): the others go on meanwhile
        entry->Due(now);
    }
    ScheduleWake();
}

void TPollClock::FireDue() {
    if (theClock)
        theClock->Fire(false);
}

void TPollClock::ClockReplaced(qint64 oldNowMs, qint64 newNowMs) {
    // Entries are re-keyed because the map's order depends on their times; with the old clock at
    // 500 and the new at 9500, an entry due at 700 moves to 9700.
    const qint64 shift = newNowMs - oldNowMs;
    if (!theClock || shift == 0)
        return;
    std::map<std::pair<qint64, quint64>, TDue*> moved;
    for (const auto& [key, entry] : theClock->due) {
        entry->key.first += shift;
        moved.emplace(entry->key, entry);
    }
    theClock->due.swap(moved);
    theClock->lastWakeMs += shift;
    theClock->wake.stop();
    theClock->ScheduleWake();
}
