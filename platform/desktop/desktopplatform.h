#pragma once

#include "keyring/keyringplatform.h"

// The operating system of a program with windows: message boxes, the browser, the tray and the notification service,
// beside the secret store.
// Programs with windows install it in main(); the rest keep the plain Linux services.
class DesktopPlatform final : public KeyringPlatform {
public:
    int messageBox(const QString& text, const QString& caption, int kind) override;
    void openUrl(const QString& url, std::function<void()> failed) override;
    bool trayAvailable() override;
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
};
