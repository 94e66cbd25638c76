#pragma once

#include <QHash>
#include <QObject>

#include <functional>

// Notices through the freedesktop notification service on the session bus; a click on one ("default" action)
// runs its handler.
class DesktopNotices final : public QObject {
    Q_OBJECT
public:
    static DesktopNotices& instance(); // lives as long as the application

    // Sends the notice without waiting for the service; false when there is no session bus.
    bool show(const QString& title, const QString& text, std::function<void()> clicked);

private Q_SLOTS:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    explicit DesktopNotices(QObject* parent) : QObject(parent) {}
    bool connected = false;
    QHash<uint, std::function<void()>> handlers; // by notice id, while the notice is up
};
