#include "autoupdate.h"

#include "downidhttp.h"
#include "global.h"
#include "releaseledger.h"
#include "updatemessages.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// A player package smaller than this cannot be a whole client.
constexpr qint32 kSmallestPlayer = 102400;
} // namespace

TAutoUpdate::TAutoUpdate(QObject* PHandle, std::unique_ptr<TUpDateInfo> upInfo, const QString& UpdateKey,
                         const QString& RunningVersion, QObject* parent)
    : QObject(parent), _PHandle(PHandle), _upInfo(std::move(upInfo)), UpdateKey(UpdateKey),
      RunningVersion(RunningVersion) {}

TAutoUpdate::~TAutoUpdate() {
    delete objdown; // asks the download to stop and waits for it
}

void TAutoUpdate::StartWork() {
    StartPlayerDownload();
}

void TAutoUpdate::StartPlayerDownload() {
    if (_upInfo->isplayer)
        objdown = StartDownload(_upInfo->PlayerUrl, QStringLiteral("update.zip"), QStringLiteral("player"),
                                _upInfo->Playercrc, 1, &TAutoUpdate::PlayerDownloadDone);
}

TDownIdHttp* TAutoUpdate::StartDownload(const QString& url, const QString& saveName, const QString& role, quint32 crc,
                                        qint8 unzip, void (TAutoUpdate::*done)(TDownIdHttp*)) {
    auto* worker =
        new TDownIdHttp(_PHandle, url, AppDir() + saveName, false, WM_UPDATE_STATE, crc, unzip, false, UpdateKey);
    worker->StallSeconds = StallSeconds;
    worker->DeadlineBaseMs = DeadlineBaseMs;
    worker->DeadlineBytesPerSecond = DeadlineBytesPerSecond;
    worker->SignatureDeadlineMs = SignatureDeadlineMs;
    worker->ReserveBytes = ReserveBytes;
    worker->Expected = {role, _upInfo->Version, RunningVersion};
    connect(worker, &QThread::finished, this, [this, worker, done] {
        (this->*done)(worker);
        worker->deleteLater();
    });
    worker->start();
    return worker;
}

void TAutoUpdate::PlayerDownloadDone(TDownIdHttp* worker) {
    release = worker->Release;
    if (worker->iStat != 2 && worker->MachineFault) {
        Post(TUpdateState::MachineFailed);
        return;
    }
    if (worker->iStat != 2) {
        if (!worker->Known)
            ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        Post(worker->iStat == -1 ? TUpdateState::Refused : TUpdateState::Unfinished);
        return;
    }
    const QString file = worker->FilePath();
    if (!QFileInfo::exists(file) || FileSizeOf(file) < kSmallestPlayer) {
        ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        Post(TUpdateState::PlayerFailed);
        return;
    }
    if (_upInfo->isupdate)
        objdown = StartDownload(_upInfo->UpdateUrl, QStringLiteral("up.zip"), QStringLiteral("updater"),
                                _upInfo->Updatecrc, 2, &TAutoUpdate::UpdaterDownloadDone);
    else
        Post(TUpdateState::HandOver);
}

void TAutoUpdate::UpdaterDownloadDone(TDownIdHttp*) {
    // A failed updater download still hands over, to the updater that is already there.
    Post(TUpdateState::HandOver);
}

void TAutoUpdate::Post(TUpdateState wParam) {
    QCoreApplication::postEvent(_PHandle, new TUpdateStateEvent(wParam, 0));
}
