#pragma once

#include "linux/linuxplatform.h"

// The operating system of a program with windows: message boxes, the browser, the tray, the notification service
// and the secret store of the desktop.
// Programs with windows install it in main(); the rest keep the plain Linux services.
class DesktopPlatform final : public LinuxPlatform {
public:
    int messageBox(const QString& text, const QString& caption, int kind) override;
    void openUrl(const QString& url, std::function<void()> failed) override;
    bool trayAvailable() override;
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
    bool readSecret(const QString& key, QString& secret) override;
    bool writeSecret(const QString& key, const QString& secret) override;
};
