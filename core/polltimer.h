#pragma once

#include "pollclock.h"

#include <QObject>

// A timer of the task frames on the program's one clock (TPollClock), with the part of QTimer's interface they use.
class TPollTimer final : public QObject, private TPollClock::TDue {
    Q_OBJECT
public:
    explicit TPollTimer(QObject* parent = nullptr);
    ~TPollTimer() override;

    // As QTimer's: a running timer starts its new interval from now.
    void setInterval(int ms);
    int interval() const { return intervalMs; }
    void setSingleShot(bool once) { singleShot = once; }
    bool isSingleShot() const { return singleShot; }
    // (Re)starts: timeout() comes interval() from now, then every interval() until stop() unless single-shot.
    void start();
    void stop();
    bool isActive() const { return Scheduled(); }
    // Milliseconds until timeout(); -1 while stopped.
    int remainingTime() const;

Q_SIGNALS:
    void timeout();

private:
    void Due(qint64 nowMs) override;

    int intervalMs = 0;
    bool singleShot = false;
};
