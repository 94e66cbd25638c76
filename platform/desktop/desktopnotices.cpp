/*
 * Sends notices to the freedesktop notification service on the session bus and runs a notice's
 * handler when its default action is clicked. show subscribes to the service's signals, then calls
 * Notify without waiting; the notice id in the reply keys the handler. actionInvoked takes the
 * handler out and runs it for "default" only, and notificationClosed drops it, so a handler runs
 * at most once.
 */
#include "desktopnotices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotices& DesktopNotices::instance() {
    // Goes with the application, while the bus connection it listens on is still there.
    static QPointer<DesktopNotices> notices;
    if (!notices)
        notices = new DesktopNotices(QCoreApplication::instance());
    return *notices;
}

bool DesktopNotices::show(const QString& title, const QString& text, std::function<void()> clicked) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Subscribed on the first show that finds a bus; only the ActionInvoked subscription's result
    // decides whether a later call tries again.
    if (!connected) {
        connected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                SLOT(actionInvoked(uint, QString)));
        bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint, uint)));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // In the Notify order: app name, 0 to replace no earlier notice, no icon, summary, body, the
    // default action with its label, no hints, and -1 for the server's own expiry.
    call << QStringLiteral("Kelo") << 0u << QString() << title << text
         << QStringList{QStringLiteral("default"), QCoreApplication::translate("Platform", "打开")} << QVariantMap()
         << -1;
    // Not waited for: a slow or missing notification service must not hold up the window. Without the service
    // the call fails on its own and nothing shows.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, clicked = std::move(clicked)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                const QDBusPendingReply<uint> reply = *done;
                if (reply.isValid())
                    handlers.insert(reply.value(), clicked);
            });
    return true;
}

void DesktopNotices::actionInvoked(uint id, const QString& action) {
    // take removes the entry, so a second ActionInvoked for the same id runs nothing.
    const auto handler = handlers.take(id);
    if (action == QLatin1String("default") && handler)
        handler();
}

void DesktopNotices::notificationClosed(uint id, uint) {
    handlers.remove(id);
}
