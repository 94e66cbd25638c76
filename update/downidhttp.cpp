#include "downidhttp.h"

#include "crc32.h"
#include "global.h"
#include "httpget.h"
#include "packagesignature.h"
#include "platform.h"
#include "releaseledger.h"
#include "unpack.h"
#include "updatemessages.h"
#include "versions.h"

#include <QCoreApplication>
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

TDownIdHttp::TDownIdHttp(QObject* msghandle, const QString& strurl, const QString& SaveDir, bool BRef, uint WinMsg,
                         quint32 CrcCode, qint8 bUnZip, bool bExec, const QString& UpdateKey, QObject* parent)
    : QThread(parent), _msghandle(msghandle), _strurl(strurl), _SavePath(SaveDir), _bUnZip(bUnZip), _bExec(bExec),
      _BRef(BRef), _CrcCode(CrcCode), _WinMsg(WinMsg), _UpdateKey(UpdateKey) {}

TDownIdHttp::~TDownIdHttp() {
    requestInterruption();
    wait();
}

void TDownIdHttp::run() {
    try {
        Download();
    } catch (...) {
        // iStat keeps what it had
        LogSwallowed("package download");
    }
}

void TDownIdHttp::Download() {
    const auto stop = [this] {
        return isInterruptionRequested();
    };
    THttpOptions textOptions;
    textOptions.connectTimeoutMs = StallSeconds * 1000L;
    textOptions.stallTimeoutSec = StallSeconds;
    textOptions.followRedirects = true;
    textOptions.maxBody = 64 * 1024;

    QString address = _strurl;
    if (_BRef) {
        const THttpResult ref = HttpGet(_strurl, textOptions, stop);
        if (!ref.Succeeded())
            return;
        address = QString::fromUtf8(ref.body);
        if (!isHttp(address)) {
            iStat = -1;
            return;
        }
        iStat = 1;
    }
    if (!isHttp(address))
        return;

    // The signature first: without a usable one the package is not worth fetching. It is a few hundred bytes,
    // so a host that drips it is given up soon.
    THttpOptions signatureOptions = textOptions;
    signatureOptions.totalTimeoutMs = SignatureDeadlineMs;
    signatureOptions.maxBody = 4096;
    const THttpResult signatureAnswer = HttpGet(address + QStringLiteral(".minisig"), signatureOptions, stop);
    if (!signatureAnswer.completed || isInterruptionRequested())
        return;
    TPackageSignature signature(_UpdateKey, signatureAnswer.Succeeded() ? signatureAnswer.body : QByteArray());
    qint64 signedSize = 0;
    if (!Acceptable(signature, &signedSize)) {
        iStat = -1;
        return;
    }
    const QFileInfo target(_SavePath);
    // A package that cannot fit is not begun: the disk's fault, not the release's.
    if (freeBytes(target.absolutePath()) < signedSize + ReserveBytes) {
        MachineFault = true;
        return;
    }
    if (_msghandle)
        QCoreApplication::postEvent(
            _msghandle, new TUpdateStateEvent(TUpdateState::TransferStarts, 0, static_cast<QEvent::Type>(_WinMsg)));

    QTemporaryFile part(target.absolutePath() + u'/' + target.fileName() + QStringLiteral(".part-XXXXXX"));
    if (!part.open()) {
        MachineFault = true;
        return;
    }
    THttpOptions options = textOptions;
    // The whole transfer has a deadline from the signed size: a host that drips the body is given up at it.
    options.totalTimeoutMs = static_cast<long>(
        std::min<qint64>(DeadlineBaseMs + signedSize * 1000 / std::max<qint64>(DeadlineBytesPerSecond, 1), LONG_MAX));
    bool written = true;
    quint32 crc = 0; // taken as the bytes arrive: the same as FileCrc32 of the file, without reading it again
    qint64 received = 0;
    options.sink = [&](const char* data, qsizetype size) {
        // A body longer than the signed size is a failure, and its excess is never written.
        received += size;
        if (received > signedSize)
            return false;
        if (_CrcCode != 0)
            crc = Crc32Update(crc, data, size);
        signature.Add(data, size);
        written = part.write(data, size) == size;
        return written;
    };
    options.progress = [this](qint64 count, qint64 total) {
        HttpWork(count, total);
    };
    const THttpResult answer = HttpGet(address, options, stop);
    if (received > signedSize || (answer.Succeeded() && received != signedSize)) {
        iStat = -1; // not the package that was signed
        return;
    }
    if (!written || (answer.Succeeded() && !part.flush())) {
        MachineFault = true; // a full disk, most likely
        return;
    }
    if (!answer.Succeeded() || isInterruptionRequested())
        return;

    const auto keep = [&] {
        part.setAutoRemove(false);
        if (std::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(_SavePath).constData()) !=
            0) {
            part.setAutoRemove(true);
            return false;
        }
        return true;
    };
    if (_CrcCode != 0 && crc != _CrcCode) {
        keep(); // left on disk for a look, never unpacked or started
        iStat = -1;
        return;
    }
    if (!signature.Verify(part.fileName())) {
        iStat = -1;
        return; // the temporary file goes with `part`
    }
    if (!keep())
        return;

    if (_bUnZip == 0) {
        const QString name = TextAfterLast(_SavePath, u'/', _SavePath);
        _bUnZip = TextAfterLast(name, u'.', QString()).toLower() == QLatin1String("zip") ? 2 : 1;
    }
    if (isInterruptionRequested())
        return;
    if (_bUnZip == 2) {
        if (!UnpackZip(_SavePath, target.absolutePath()).isEmpty())
            return;
        QFile::remove(_SavePath);
    }
    if (isInterruptionRequested())
        return;
    if (_bExec) {
        // Programs carry no extension here: the package's name without ".zip" is the program.
        _SavePath.chop(4);
        Platform::current().startProgram(_SavePath, {}, false);
    }
    iStat = 2;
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
    Known = !ReleaseLedger::Outcome(QFileInfo(_SavePath).absolutePath(), Release).isEmpty();
    return !Known;
}

void TDownIdHttp::HttpWork(qint64 count, qint64 total) {
    // Without a size there is no percentage; the bar stays where it is.
    if (isInterruptionRequested() || !_msghandle || total <= 0)
        return;
    const int percent = static_cast<int>(std::nearbyint(static_cast<double>(count) / static_cast<double>(total) * 100));
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    QCoreApplication::postEvent(
        _msghandle, new TUpdateStateEvent(TUpdateState::Progress, percent, static_cast<QEvent::Type>(_WinMsg)));
}
