/*
 * Provides one shared one-second QTimer, created on first use under the application object, whose
 * timeouts are re-emitted as Tick.
 */
#include "secondtick.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

TSecondTick& TSecondTick::Instance() {
    static QPointer<TSecondTick> tick;
    if (!tick)
        tick = new TSecondTick(QCoreApplication::instance());
    return *tick;
}

TSecondTick::TSecondTick(QObject* parent) : QObject(parent) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("tmrsecond"));
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &TSecondTick::Tick);
    timer->start();
}
