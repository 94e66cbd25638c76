#pragma once

#include <QEvent>
#include <QSemaphore>
#include <QString>
#include <QtGlobal>

#include <memory>

// The two messages of the self-update, as events with their old numbers.
constexpr QEvent::Type WM_UPDATE_INFO = static_cast<QEvent::Type>(0x117C);
constexpr QEvent::Type WM_UPDATE_STATE = static_cast<QEvent::Type>(0x0BE3);

// Progress and outcome of an update run, with their old numbers.
enum class TUpdateState : qintptr {
    Refused = -1,       // the player download was refused (reference, CRC or signature)
    Unfinished = 0,     // the player download did not finish
    TransferStarts = 1, // a package's signature was accepted
    Progress = 2,       // lParam: percent
    PlayerFailed = 4,   // the player package is not usable
    HandOver = 5,       // the updater takes over
    MachineFailed = 6,  // the machine failed, not the release (no room on the disk): tried again later
};

class TUpdateStateEvent final : public QEvent {
public:
    TUpdateStateEvent(TUpdateState w, qintptr l, QEvent::Type message = WM_UPDATE_STATE)
        : QEvent(message), wParam(w), lParam(l) {}
    const TUpdateState wParam;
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
