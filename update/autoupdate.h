#pragma once

#include "updatemessages.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TDownIdHttp;

// An update instruction.
struct TUpDateInfo {
    bool isplayer = false;
    QString PlayerUrl;
    bool isupdate = false;
    QString UpdateUrl;
    QString Version; // the offered release's version, which both packages' signatures must name
};

// One update run: downloads the player package into "update.zip" (left packed for the updater), then the updater
// package into "up.zip" (unpacked into the client's folder), and tells how it went: TransferStarts when a package's
// signature was accepted, Progress of the download under way, and Finished once, with the hand-over, or why not. A
// release whose player package fails is recorded as failed in the folder's release ledger, so that it is not tried
// again; a failure of the machine is not the release's and is not recorded. Freeing it stops and waits for the
// download under way.
class TAutoUpdate final : public QObject {
    Q_OBJECT
public:
    // UpdateKey is the publisher's public key line; the packages must be newer than RunningVersion.
    TAutoUpdate(std::unique_ptr<TUpDateInfo> upInfo, const QString& UpdateKey, const QString& RunningVersion,
                QObject* parent = nullptr);
    ~TAutoUpdate() override;

    void StartWork();
    // The release of the player package, once its signature was accepted (what the updater records).
    QString Release() const { return release; }

    // A download that receives nothing for this long fails; the deadlines of TDownIdHttp (tests shorten them).
    int StallSeconds = 30;
    qint64 DeadlineBaseMs = 60000;
    qint64 DeadlineBytesPerSecond = 16 * 1024;
    long SignatureDeadlineMs = 20000;
    qint64 ReserveBytes = 32 << 20;

Q_SIGNALS:
    void TransferStarts();
    void Progress(int percent);
    void Finished(const TUpdateResult& result);

private:
    void StartPlayerDownload();
    void PlayerDownloadDone(TDownIdHttp* worker);
    void UpdaterDownloadDone(TDownIdHttp* worker);
    TDownIdHttp* StartDownload(const QString& url, const QString& saveName, const QString& role, qint8 unzip,
                               void (TAutoUpdate::*done)(TDownIdHttp*));
    void Finish(TUpdateState state, const TDownloadResult& download = {});

    const std::unique_ptr<TUpDateInfo> _upInfo;
    const QString UpdateKey;
    const QString RunningVersion;
    QString release;
    QPointer<TDownIdHttp> objdown;
};
