#pragma once

#include "desktopplatform.h"

#include <QHash>
#include <QStringList>

// The tour's operating system: the real one, except that nothing opens or pops up. Addresses and message
// boxes are written down (question boxes answer OK), and there is no desktop to put a shortcut on.
class TourPlatform final : public Platform {
public:
    TourPlatform();
    ~TourPlatform() override;

    int messageBox(const QString& text, const QString& caption, int kind) override;
    void openUrl(const QString& url, std::function<void()> failed) override;
    bool startProgram(const QString& path, const QStringList& args, bool showWindow) override;
    bool fileVersion(const QString& path, quint16 version[4]) override { return system.fileVersion(path, version); }
    QString desktopFolder() override { return QString(); }
    qint64 tickMs() override { return system.tickMs(); }
    bool trayAvailable() override { return system.trayAvailable(); }
    qint64 wallClockMs() override { return system.wallClockMs(); }
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
    // A secret store of its own: the tour never writes into the developer's keyring.
    bool readSecret(const QString& key, QString& secret) override {
        secret = secrets.value(key);
        return true;
    }
    bool writeSecret(const QString& key, const QString& secret) override {
        secrets.insert(key, secret);
        return true;
    }

    QStringList record;                  // one line per box, address, program or notice, in order
    std::function<void()> noticeClicked; // what a click on the latest desktop notice would do

private:
    QHash<QString, QString> secrets;
    DesktopPlatform system;
};
