#pragma once

#include <QObject>
#include <QTimer>

#include <map>
#include <utility>

// The program's one clock for timers: the task frames' timers and the request limit are all due on it. It reads
// Platform::tickMs, so a test that moves the recorder's clock moves every timer with it, and they fire in the order
// they are due. Hundreds of frames poll at once: a QTimer each would either wake the program once for every poll
// (precise timers) or be lined up by Qt on the same half seconds and fire in bunches that hold up the window
// (coarse timers). One QTimer wakes instead, at most once per kSliceMs, and fires whatever is due: the polls stay
// spread over their interval, and each fires at most kSliceMs late. Timers that came due together (answers that
// arrived together re-arm their polls together) fire for at most kFireBudgetMs at a time, with the window's paints
// and input in between.
class TPollClock final : public QObject {
public:
    static constexpr int kSliceMs = 50;
    static constexpr int kFireBudgetMs = 8;

    // Something due on the clock at one time.
    class TDue {
    public:
        TDue() = default;
        TDue(const TDue&) = delete;
        TDue& operator=(const TDue&) = delete;
        virtual ~TDue(); // goes off the clock

        bool Scheduled() const { return key.first >= 0; }
        qint64 DueMs() const { return key.first; }

    protected:
        // Runs at nowMs, in order of due time (of scheduling among equal times). The entry is off the clock by then;
        // it may go on it again, or be deleted.
        virtual void Due(qint64 nowMs) = 0;

    private:
        friend class TPollClock;
        std::pair<qint64, quint64> key{-1, 0}; // due time, then order of scheduling
    };

    static TPollClock& Instance(); // lives as long as the application
    static qint64 Now();

    // Puts entry on the clock at atMs, or moves it there.
    void Schedule(TDue* entry, qint64 atMs);
    static void Cancel(TDue* entry);

    // Fires what is due by now, in due order: the clock's own wake-up, and a test that has moved the platform's clock.
    static void FireDue();
    // The platform and its clock were replaced (tests): everything on the clock keeps the time it had left.
    static void ClockReplaced(qint64 oldNowMs, qint64 newNowMs);

private:
    explicit TPollClock(QObject* parent);
    // Wakes for the earliest entry, but not sooner than a slice after the last wake-up.
    void ScheduleWake();
    void Wake();
    // budgeted: stops once kFireBudgetMs have gone and wakes again at once for the rest.
    void Fire(bool budgeted);

    QTimer wake;
    qint64 wakeAtMs = 0;
    qint64 lastWakeMs = -kSliceMs;
    quint64 scheduled = 0;
    std::map<std::pair<qint64, quint64>, TDue*> due;
};
