/*
 * Gives one shared 1000 ms TPollTimer, made on first use and owned by the application object.
 * Every countdown connects to the same Tick.
 */
#include "secondtick.h"

#include <QCoreApplication>
#include <QPointer>

TSecondTick& TSecondTick::Instance() {
    // QPointer turns null once the object is deleted, so a later call makes a new one.
    static QPointer<TSecondTick> tick;
    if (!tick)
        tick = new TSecondTick(QCoreApplication::instance());
    return *tick;
}

TSecondTick::TSecondTick(QObject* parent) : QObject(parent) {
    tmrsecond.setObjectName(QStringLiteral("tmrsecond"));
    tmrsecond.setInterval(1000);
    connect(&tmrsecond, &TPollTimer::timeout, this, &TSecondTick::Tick);
    tmrsecond.start();
}
