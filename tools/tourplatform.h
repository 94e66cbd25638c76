#pragma once

#include "desktopplatform.h"

#include <QStringList>

// The tour's operating system: the real one, except that nothing opens or pops up. Addresses and message
// boxes are written down (question boxes answer OK), and there is no desktop to put a shortcut on.
class TourPlatform final : public Platform {
public:
    TourPlatform();
    ~TourPlatform() override;

    int messageBox(const QString& text, const QString& caption, int kind) override;
    bool openUrl(const QString& url) override;
    bool startProgram(const QString& path, const QStringList& args, bool showWindow) override;
    QList<ProcessEntry> processes() override { return system.processes(); }
    bool terminateProcess(qint64) override { return false; }
    uint currentUserId() override { return system.currentUserId(); }
    bool fileVersion(const QString& path, quint16 version[4]) override { return system.fileVersion(path, version); }
    QString desktopFolder() override { return QString(); }
    qint64 tickMs() override { return system.tickMs(); }
    bool trayAvailable() override { return system.trayAvailable(); }

    QStringList record; // one line per box, address or program, in order

private:
    DesktopPlatform system;
};
