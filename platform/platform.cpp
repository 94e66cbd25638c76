#include "platform.h"

#include "linux/linuxplatform.h"

namespace {
Platform* installed = nullptr;
}

Platform::~Platform() = default;

Platform& Platform::current() {
    static LinuxPlatform linuxPlatform;
    return installed ? *installed : linuxPlatform;
}

void Platform::install(Platform* platform) {
    installed = platform;
}
