#pragma once

#include "linux/linuxplatform.h"

// The operating system of a program with windows: message boxes, the browser and the tray of the desktop.
// Programs with windows install it in main(); the rest keep the plain Linux services.
class DesktopPlatform final : public LinuxPlatform {
public:
    int messageBox(const QString& text, const QString& caption, int kind) override;
    bool openUrl(const QString& url) override;
    bool trayAvailable() override;
};
