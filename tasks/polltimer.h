#pragma once

#include <QObject>

// A frame's poll timer, with the part of QTimer's interface the frames use. Hundreds of frames poll at once: a
// QTimer each would either wake the program once for every poll (precise timers) or be lined up by Qt on the same
// half seconds and fire in bunches that hold up the window (coarse timers). All poll timers share one timer
// instead, which wakes at most once per kSliceMs and fires whatever is due: the polls stay spread over their
// interval, and a timer fires at most kSliceMs late.
class TPollTimer final : public QObject {
    Q_OBJECT
public:
    static constexpr int kSliceMs = 50;

    explicit TPollTimer(QObject* parent = nullptr);
    ~TPollTimer() override;

    void setInterval(int ms) { intervalMs = ms; }
    int interval() const { return intervalMs; }
    // (Re)starts: timeout() comes interval() from now, then every interval() until stop().
    void start();
    void stop();
    bool isActive() const { return dueMs >= 0; }

Q_SIGNALS:
    void timeout();

private:
    friend class TPollClock;
    int intervalMs = 0;
    qint64 dueMs = -1; // on the shared clock; -1 while stopped
};
