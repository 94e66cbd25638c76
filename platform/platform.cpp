/*
 * Chooses which platform services are in use.
 */
#include "platform.h"

#include "linux/linuxplatform.h"
#include "pollclock.h"

namespace {
Platform* installed = nullptr;
}

Platform::~Platform() = default;

Platform& Platform::current() {
    static LinuxPlatform linuxPlatform;
    return installed ? *installed : linuxPlatform;
}

void Platform::install(Platform* platform) {
    // Reading tickMs before and after the swap lets TPollClock shift its due times, so each entry
    // keeps its remaining delay.
    const qint64 before = current().tickMs();
    installed = platform;
    TPollClock::ClockReplaced(before, current().tickMs());
}
