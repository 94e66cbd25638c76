#include "downidhttp.h"

#include "global.h"
#include "httpget.h"
#include "packagesignature.h"
#include "releaseledger.h"
#include "unpack.h"
#include "versions.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/statvfs.h>

namespace {

qint64 freeBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return 0;
    return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
}

bool isHttp(const QString& address) {
    const QString lower = address.toLower();
    return lower.startsWith(QStringLiteral("http://")) || lower.startsWith(QStringLiteral("https://"));
}

} // namespace

TDownIdHttp::TDownIdHttp(const QString& strurl, const QString& SaveDir, qint8 bUnZip, const QString& UpdateKey,
                         QObject* parent)
    : QThread(parent), _strurl(strurl), _SavePath(SaveDir), _bUnZip(bUnZip), _UpdateKey(UpdateKey) {}

TDownIdHttp::~TDownIdHttp() {
    requestInterruption();
    wait();
}

void TDownIdHttp::run() {
    // Nothing may leave the thread: what fails here ends the download, not the client.
    try {
        result.outcome = Download();
    } catch (const std::exception&) {
        LogSwallowed("package download");
        result.outcome = TDownloadOutcome::Unfinished;
        result.failure = THttpFailure::Other;
    }
}

TDownloadOutcome TDownIdHttp::Failed(const THttpResult& answer) {
    result.failure = isInterruptionRequested() ? THttpFailure::Cancelled : answer.Failure();
    result.status = answer.status;
    return TDownloadOutcome::Unfinished;
}

TDownloadOutcome TDownIdHttp::Download() {
    const auto stop = [this] {
        return isInterruptionRequested();
    };
    if (!isHttp(_strurl)) {
        result.failure = THttpFailure::Other;
        return TDownloadOutcome::Unfinished;
    }

    // The signature first: without a usable one the package is not worth fetching. It is a few hundred bytes,
    // so a host that drips it is given up soon.
    THttpOptions signatureOptions;
    signatureOptions.connectTimeoutMs = StallSeconds * 1000L;
    signatureOptions.stallTimeoutSec = StallSeconds;
    signatureOptions.followRedirects = true;
    signatureOptions.totalTimeoutMs = SignatureDeadlineMs;
    signatureOptions.maxBody = 4096;
    const THttpResult signatureAnswer = HttpGet(_strurl + QStringLiteral(".minisig"), signatureOptions, stop);
    if (!signatureAnswer.completed || isInterruptionRequested())
        return Failed(signatureAnswer);
    TPackageSignature signature(_UpdateKey, signatureAnswer.Succeeded() ? signatureAnswer.body : QByteArray());
    qint64 signedSize = 0;
    if (!Acceptable(signature, &signedSize))
        return TDownloadOutcome::Refused;
    const QFileInfo target(_SavePath);
    if (!ReleaseLedger::Outcome(target.absolutePath(), Release).isEmpty())
        return TDownloadOutcome::Known;
    // A package that cannot fit is not begun: the disk's fault, not the release's.
    if (freeBytes(target.absolutePath()) < signedSize + ReserveBytes)
        return TDownloadOutcome::MachineFailed;
    Q_EMIT TransferStarts();

    QTemporaryFile part(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".part-XXXXXX"));
    if (!part.open())
        return TDownloadOutcome::MachineFailed;
    THttpOptions options = signatureOptions;
    options.maxBody = 0;
    // The whole transfer has a deadline from the signed size: a host that drips the body is given up at it.
    options.totalTimeoutMs = static_cast<long>(
        std::min<qint64>(DeadlineBaseMs + signedSize * 1000 / std::max<qint64>(DeadlineBytesPerSecond, 1), LONG_MAX));
    bool written = true;
    qint64 received = 0;
    options.sink = [&](const char* data, qsizetype size) {
        // A body longer than the signed size is a failure, and its excess is never written.
        received += size;
        if (received > signedSize)
            return false;
        signature.Add(data, size);
        written = part.write(data, size) == size;
        return written;
    };
    options.progress = [this](qint64 count, qint64 total) {
        HttpWork(count, total);
    };
    const THttpResult answer = HttpGet(_strurl, options, stop);
    if (received > signedSize || (answer.Succeeded() && received != signedSize))
        return TDownloadOutcome::Refused; // not the package that was signed
    if (!written || (answer.Succeeded() && !part.flush()))
        return TDownloadOutcome::MachineFailed; // a full disk, most likely
    if (!answer.Succeeded() || isInterruptionRequested())
        return Failed(answer);

    if (!signature.Verify(part.fileName()))
        return TDownloadOutcome::Refused; // the temporary file goes with `part`
    part.setAutoRemove(false);
    if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(_SavePath).constData()) != 0) {
        part.setAutoRemove(true);
        return TDownloadOutcome::MachineFailed;
    }

    if (_bUnZip == 0) {
        const QString name = TextAfterLast(_SavePath, u'/', _SavePath);
        _bUnZip = TextAfterLast(name, u'.', QString()).toLower() == QLatin1String("zip") ? 2 : 1;
    }
    if (isInterruptionRequested()) {
        result.failure = THttpFailure::Cancelled;
        return TDownloadOutcome::Unfinished;
    }
    if (_bUnZip == 2) {
        if (!UnpackZip(_SavePath, target.absolutePath()).isEmpty())
            return TDownloadOutcome::UnpackFailed;
        QFile::remove(_SavePath);
    }
    return TDownloadOutcome::Done;
}

bool TDownIdHttp::Acceptable(const TPackageSignature& signature, qint64* size) {
    if (!signature.Usable())
        return false;
    const QString role = signature.Field(QStringLiteral("role"));
    const QString version = signature.Field(QStringLiteral("version"));
    bool sized = false;
    *size = signature.Field(QStringLiteral("size")).toLongLong(&sized);
    // A signature without these fields binds nothing but the bytes: a host could hand out any signed package.
    if (!sized || *size < 0 || role != Expected.role || !IsVersion(version) || version != Expected.version ||
        CompareVersions(version, Expected.runningVersion) <= 0)
        return false;
    Release = ReleaseLedger::ReleaseName(version, signature.SignedPart());
    return true;
}

void TDownIdHttp::HttpWork(qint64 count, qint64 total) {
    // Without a size there is no percentage; the bar stays where it is.
    if (isInterruptionRequested() || total <= 0)
        return;
    const int percent = static_cast<int>(std::nearbyint(static_cast<double>(count) / static_cast<double>(total) * 100));
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    Q_EMIT Progress(percent);
}
