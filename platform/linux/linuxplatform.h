#pragma once

#include "platform.h"

// The Linux services a program without windows has: message boxes go to the log (questions are declined),
// nothing opens an address, and there is no tray and no secret store.
class LinuxPlatform : public Platform {
public:
    int messageBox(const QString& text, const QString& caption, int kind) override;
    void openUrl(const QString& url, std::function<void()> failed) override;
    bool startProgram(const QString& path, const QStringList& args, bool showWindow) override;
    bool fileVersion(const QString& path, quint16 version[4]) override;
    QString desktopFolder() override;
    qint64 tickMs() override;
    bool trayAvailable() override;
    qint64 wallClockMs() override;
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
    bool readSecret(const QString& key, QString& secret) override;
    bool writeSecret(const QString& key, const QString& secret) override;
};
