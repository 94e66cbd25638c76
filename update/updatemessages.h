#pragma once

#include <QEvent>
#include <QSemaphore>
#include <QString>
#include <QtGlobal>

#include <memory>

// The two messages of the self-update, as events with their old numbers.
constexpr QEvent::Type WM_UPDATE_INFO = static_cast<QEvent::Type>(0x117C);
constexpr QEvent::Type WM_UPDATE_STATE = static_cast<QEvent::Type>(0x0BE3);

// Progress and outcome of an update run: wParam 1 a package's transfer starts (its signature was accepted), 2
// progress (lParam: percent), 4 the player package failed, 5 hand over; 0 or -1 the player download did not finish.
class TUpdateStateEvent final : public QEvent {
public:
    TUpdateStateEvent(qintptr w, qintptr l, QEvent::Type message = WM_UPDATE_STATE)
        : QEvent(message), wParam(w), lParam(l) {}
    const qintptr wParam;
    const qintptr lParam;
};

// The addresses the version check found.
struct TGetUpInfo {
    QString DownUrl; // the player package, or empty
    QString UpUrl;   // the updater package, or empty
    QString Version; // the release's version, from the answer's third field, or empty
};

// Hands a TGetUpInfo to the main thread and lets the sender wait until it has been read: the semaphore is
// released when the event is gone, handled or dropped with its receiver.
class TUpdateInfoEvent final : public QEvent {
public:
    TUpdateInfoEvent(std::shared_ptr<const TGetUpInfo> upInfo, std::shared_ptr<QSemaphore> handled)
        : QEvent(WM_UPDATE_INFO), info(std::move(upInfo)), done(std::move(handled)) {}
    ~TUpdateInfoEvent() override { done->release(); }
    const std::shared_ptr<const TGetUpInfo> info;

private:
    const std::shared_ptr<QSemaphore> done;
};
