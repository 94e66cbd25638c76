#pragma once

#include "polltimer.h"

#include <QObject>

// The one-second tick every countdown shares, on the program's clock: hundreds of frames, one timer, and their
// labels change together.
class TSecondTick final : public QObject {
    Q_OBJECT
public:
    static TSecondTick& Instance(); // lives as long as the application

Q_SIGNALS:
    void Tick();

private:
    explicit TSecondTick(QObject* parent);

    TPollTimer tmrsecond{this};
};
