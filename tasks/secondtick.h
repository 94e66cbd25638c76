#pragma once

#include <QObject>

// The one-second tick every countdown shares: hundreds of frames, one timer.
class TSecondTick final : public QObject {
    Q_OBJECT
public:
    static TSecondTick& Instance(); // lives as long as the application

Q_SIGNALS:
    void Tick();

private:
    explicit TSecondTick(QObject* parent);
};
