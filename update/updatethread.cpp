#include "updatethread.h"

#include "global.h"
#include "httpget.h"
#include "osutils.h"
#include "textcodec.h"
#include "textsplit.h"
#include "updatemessages.h"
#include "versions.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <chrono>

TUpdateThread::TUpdateThread(QObject* Phandle, const QString& host, const QString& ver, const QString& stype,
                             QObject* parent)
    : QThread(parent), _Phandle(Phandle), _host(QStringLiteral("%1client.aspx?v=%2&t=%3").arg(host, ver, stype)) {
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TUpdateThread::~TUpdateThread() {
    Stop();
    wait();
}

void TUpdateThread::Stop() {
    requestInterruption();
    std::lock_guard lock(sleepMutex);
    sleepWake.notify_all();
}

QString TUpdateThread::GetUpdaterVersion() const {
    const QString updater = AppDir() + QStringLiteral("update");
    return QFileInfo::exists(updater) ? FileVersionText(updater) : QString();
}

void TUpdateThread::run() {
    const auto stop = [this] {
        return isInterruptionRequested();
    };
    while (!isInterruptionRequested()) {
        try {
            THttpOptions options;
            options.connectTimeoutMs = RequestLimitMs;
            options.totalTimeoutMs = RequestLimitMs;
            options.maxBody = 64 * 1024;
            const THttpResult r = HttpGet(_host + QStringLiteral("&u=") + GetUpdaterVersion(), options, stop);
            if (r.Succeeded())
                Deliver(DecodeText(r.body, CharsetOf(r.contentType)));
        } catch (...) {
            // the next check follows after the sleep
            LogSwallowed("version check");
        }
        Sleep(SleepMs);
    }
}

void TUpdateThread::Deliver(const QString& answer) {
    if (IsBlank(answer))
        return;
    const QStringList fields = DelimitedSplit(answer, u'`');
    if (fields.size() < 2)
        return;
    auto info = std::make_shared<TGetUpInfo>();
    // A package comes over http or https; from a service asked over https, over https only.
    const bool secure = _host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const auto package = [secure](const QString& field) {
        return field.contains(QLatin1String("https://")) || (!secure && field.contains(QLatin1String("http://")));
    };
    if (package(fields[0]))
        info->DownUrl = fields[0];
    if (package(fields[1]))
        info->UpUrl = fields[1];
    // The version a package's signature must name.
    if (fields.size() > 2 && IsVersion(fields[2]))
        info->Version = fields[2];
    auto handled = std::make_shared<QSemaphore>();
    QCoreApplication::postEvent(_Phandle, new TUpdateInfoEvent(info, handled));
    // The receiver reads the record while this check waits; a stop does not wait for it.
    while (!handled->tryAcquire(1, 50)) {
        if (isInterruptionRequested())
            return;
    }
}

void TUpdateThread::Sleep(int ms) {
    std::unique_lock lock(sleepMutex);
    sleepWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return isInterruptionRequested(); });
}
