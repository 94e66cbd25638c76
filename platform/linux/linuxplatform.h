#pragma once

#include "platform.h"

class LinuxPlatform final : public Platform {
public:
    int messageBox(const QString& text, const QString& caption, int kind) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& path, const QStringList& args, bool showWindow) override;
    QList<ProcessEntry> processes() override;
    bool terminateProcess(qint64 pid) override;
    uint currentUserId() override;
    bool fileVersion(const QString& path, quint16 version[4]) override;
    QString desktopFolder() override;
    qint64 tickMs() override;
    bool trayAvailable() override;
    qint64 wallClockMs() override;
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
};
