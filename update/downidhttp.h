#pragma once

#include "updatemessages.h"

#include <QString>
#include <QThread>

class TPackageSignature;

// Fetches one package over HTTP into a file, telling its progress, then checks its publisher's signature and unpacks
// it as asked. The signature comes first: its trusted comment must name the Expected role and version, a version
// newer than the running client's, and the package's size; a release that the folder's release ledger already
// knows (failed, or installed and offered again) is not fetched again, and one that the disk has no room for is not
// begun. The package itself is read up to the signed size and no further, within a deadline that the signed size
// sets. The download streams into a temporary file beside the save path that replaces it only when complete and
// checked; a stop or an error removes it. Result() tells how it ended once finished is emitted; the creator
// connects finished before start() and frees the worker afterwards.
class TDownIdHttp final : public QThread {
    Q_OBJECT
public:
    // SaveDir is the full path of the file to write. bUnZip: 0 by the file's extension, 1 leave packed, 2 unpack
    // into the file's folder and delete it. UpdateKey: the publisher's public key line; empty refuses every package.
    TDownIdHttp(const QString& strurl, const QString& SaveDir, qint8 bUnZip, const QString& UpdateKey,
                QObject* parent = nullptr);
    ~TDownIdHttp() override;

    QString FilePath() const { return _SavePath; }
    // Read once finished.
    TDownloadResult Result() const { return result; }

    // A transfer that receives nothing for this long fails.
    int StallSeconds = 30;
    // The whole package transfer must end within DeadlineBaseMs plus its signed size at DeadlineBytesPerSecond,
    // and the signature's within SignatureDeadlineMs, however the host spreads the bytes.
    qint64 DeadlineBaseMs = 60000;
    qint64 DeadlineBytesPerSecond = 16 * 1024;
    long SignatureDeadlineMs = 20000;
    // Free space that must remain on the disk besides the signed size for the transfer to begin.
    qint64 ReserveBytes = 32 << 20;

    // What the package must be, set before start().
    struct TExpectedRelease {
        QString role;           // "player" or "updater"
        QString version;        // the version the service offered
        QString runningVersion; // the running client's: the package must be newer
    };
    TExpectedRelease Expected;
    // Once the signature has been read: the release as the ledger names it (ReleaseLedger).
    QString Release;

Q_SIGNALS:
    // Emitted on the worker's thread: connect with a receiver on the thread that shows them.
    void TransferStarts(); // the signature was accepted, the package comes
    void Progress(int percent);

protected:
    void run() override;

private:
    TDownloadOutcome Download();
    bool Acceptable(const TPackageSignature& signature, qint64* size);
    void HttpWork(qint64 count, qint64 total);
    // The transfer's end when it did not finish.
    TDownloadOutcome Failed(const THttpResult& answer);

    const QString _strurl;
    QString _SavePath;
    qint8 _bUnZip;
    const QString _UpdateKey;
    TDownloadResult result;
    int lastPercent = -1;
};
