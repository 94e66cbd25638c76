/*
 * Runs one update as a chain of background downloads. StartWork fetches the player package, and
 * its completion handler decides from the worker's outcome whether to finish, to record the
 * release as failed in the ledger, or to go on to fetch the updater package. Each download is a
 * TDownIdHttp thread set up from this object's deadline fields and the expected role and versions.
 * Its finished signal brings control back to this object's thread, where the handler reads
 * Result() and the worker is freed, and each path through the handlers ends in one Finished
 * emission through Finish.
 */
#include "autoupdate.h"

#include "downidhttp.h"
#include "global.h"
#include "releaseledger.h"

#include <QFileInfo>

namespace {
// A player package smaller than this cannot be a whole client.
constexpr qint32 kSmallestPlayer = 102400;
} // namespace

TAutoUpdate::TAutoUpdate(std::unique_ptr<TUpDateInfo> upInfo, const QString& UpdateKey, const QString& RunningVersion,
                         QObject* parent)
    : QObject(parent), _upInfo(std::move(upInfo)), UpdateKey(UpdateKey), RunningVersion(RunningVersion) {}

TAutoUpdate::~TAutoUpdate() {
    delete objdown; // asks the download to stop and waits for it
}

void TAutoUpdate::StartWork() {
    StartPlayerDownload();
}

void TAutoUpdate::StartPlayerDownload() {
    if (_upInfo->isplayer)
        objdown = StartDownload(_upInfo->PlayerUrl, QStringLiteral("update.zip"), QStringLiteral("player"), 1,
                                &TAutoUpdate::PlayerDownloadDone);
}

TDownIdHttp* TAutoUpdate::StartDownload(const QString& url, const QString& saveName, const QString& role, qint8 unzip,
                                        void (TAutoUpdate::*done)(TDownIdHttp*)) {
    // The unzip code is passed through: 1 keeps update.zip packed for the updater, and 2 unpacks
    // up.zip into the application folder.
    auto* worker = new TDownIdHttp(url, AppDir() + saveName, unzip, UpdateKey);
    worker->StallSeconds = StallSeconds;
    worker->DeadlineBaseMs = DeadlineBaseMs;
    worker->DeadlineBytesPerSecond = DeadlineBytesPerSecond;
    worker->SignatureDeadlineMs = SignatureDeadlineMs;
    worker->ReserveBytes = ReserveBytes;
    worker->Expected = {role, _upInfo->Version, RunningVersion};
    // The worker's signals come from its thread: queued to this one.
    connect(worker, &TDownIdHttp::TransferStarts, this, &TAutoUpdate::TransferStarts);
    connect(worker, &TDownIdHttp::Progress, this, &TAutoUpdate::Progress);
    // QThread::finished comes after run() returns, so the handler can read the worker's result; it
    // is connected before start() so that the signal cannot be missed.
    connect(worker, &QThread::finished, this, [this, worker, done] {
        (this->*done)(worker);
        // Deleted later because the handler runs inside the worker's own signal; once the worker
        // is gone objdown reads null, and the destructor's delete does nothing.
        worker->deleteLater();
    });
    worker->start();
    return worker;
}

void TAutoUpdate::PlayerDownloadDone(TDownIdHttp* worker) {
    release = worker->Release;
    const TDownloadResult download = worker->Result();
    switch (download.outcome) {
    case TDownloadOutcome::MachineFailed:
        Finish(TUpdateState::MachineFailed, download);
        return;
    // Known means the ledger already holds this release, so it is refused without being recorded
    // again.
    case TDownloadOutcome::Known:
        Finish(TUpdateState::Refused, download);
        return;
    case TDownloadOutcome::Refused:
    case TDownloadOutcome::UnpackFailed:
        ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        Finish(TUpdateState::Refused, download);
        return;
    case TDownloadOutcome::Unfinished:
        ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        Finish(TUpdateState::Unfinished, download);
        return;
    case TDownloadOutcome::Done:
        break;
    }
    const QString file = worker->FilePath();
    if (!QFileInfo::exists(file) || FileSizeOf(file) < kSmallestPlayer) {
        ReleaseLedger::Record(AppDir(), release, ReleaseLedger::kFailed);
        Finish(TUpdateState::PlayerFailed);
        return;
    }
    if (_upInfo->isupdate)
        objdown = StartDownload(_upInfo->UpdateUrl, QStringLiteral("up.zip"), QStringLiteral("updater"), 2,
                                &TAutoUpdate::UpdaterDownloadDone);
    else
        Finish(TUpdateState::HandOver);
}

void TAutoUpdate::UpdaterDownloadDone(TDownIdHttp*) {
    // A failed updater download still hands over, to the updater that is already there.
    Finish(TUpdateState::HandOver);
}

void TAutoUpdate::Finish(TUpdateState state, const TDownloadResult& download) {
    Q_EMIT Finished({state, download.failure, download.status});
}
