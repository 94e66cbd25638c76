#include "serviceconfig.h"

#include <QDateTime>

ServiceClock WallClock() {
    // Returns a clock reading the current wall time in milliseconds since the epoch.
    return [] {
        return QDateTime::currentMSecsSinceEpoch();
    };
}
