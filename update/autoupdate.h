#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TDownIdHttp;

// An update instruction.
struct TUpDateInfo {
    bool isplayer = false;
    QString PlayerUrl;
    bool isforce = false;
    quint32 Playercrc = 0; // 0: no check
    bool isupdate = false;
    QString UpdateUrl;
    quint32 Updatecrc = 0; // 0: no check
};

// One update run: downloads the player package into "update.zip" (left packed for the updater), then the updater
// package into "up.zip" (unpacked into the client's folder), and tells the main window by WM_UPDATE_STATE: 5 hand
// over, 4 the player package is missing or too small, 0 or -1 the player download did not finish. Freeing it
// stops and waits for the download under way.
class TAutoUpdate final : public QObject {
    Q_OBJECT
public:
    // PHandle receives every message of the run; UpdateKey is the publisher's public key line.
    TAutoUpdate(QObject* PHandle, std::unique_ptr<TUpDateInfo> upInfo, const QString& UpdateKey,
                QObject* parent = nullptr);
    ~TAutoUpdate() override;

    void StartWork();

    // A download that receives nothing for this long fails (tests shorten it).
    int StallSeconds = 30;

private:
    void StartPlayerDownload();
    void PlayerDownloadDone(TDownIdHttp* worker);
    void UpdaterDownloadDone(TDownIdHttp* worker);
    TDownIdHttp* StartDownload(const QString& url, const QString& saveName, quint32 crc, qint8 unzip,
                               void (TAutoUpdate::*done)(TDownIdHttp*));
    void Post(qintptr wParam);

    QObject* const _PHandle;
    const std::unique_ptr<TUpDateInfo> _upInfo;
    const QString UpdateKey;
    QPointer<TDownIdHttp> objdown;
};
