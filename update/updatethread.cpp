#include "updatethread.h"

#include "gethttp.h"
#include "global.h"
#include "osutils.h"
#include "polltimer.h"
#include "textsplit.h"
#include "versions.h"

#include <QFileInfo>

TUpdateThread::TUpdateThread(const QString& host, const QString& ver, const QString& stype, QObject* parent)
    : QObject(parent), _host(QStringLiteral("%1client.aspx?v=%2&t=%3").arg(host, ver, stype)),
      tmrcheck(new TPollTimer(this)), tmrlimit(new TPollTimer(this)) {
    tmrcheck->setSingleShot(true);
    tmrlimit->setSingleShot(true);
    connect(tmrcheck, &TPollTimer::timeout, this, &TUpdateThread::Check);
    connect(tmrlimit, &TPollTimer::timeout, this, &TUpdateThread::GiveUp);
}

// The check under way is a child: freeing it waits for the engine to let go of it.
TUpdateThread::~TUpdateThread() = default;

void TUpdateThread::start() {
    Check();
}

QString TUpdateThread::GetUpdaterVersion() const {
    const QString updater = AppDir() + QStringLiteral("update");
    return QFileInfo::exists(updater) ? FileVersionText(updater) : QString();
}

void TUpdateThread::Check() {
    if (objhttp)
        return;
    auto* worker = new TGetHttp(QStringLiteral("client"), _host + QStringLiteral("&u=") + GetUpdaterVersion(), 0, this);
    objhttp = worker;
    connect(worker, &TGetHttp::finished, this, [this, worker] { Answered(worker); });
    tmrlimit->setInterval(RequestLimitMs);
    tmrlimit->start();
    worker->start();
}

void TUpdateThread::Answered(TGetHttp* worker) {
    worker->deleteLater();
    if (worker != objhttp)
        return; // given up already
    objhttp = nullptr;
    tmrlimit->stop();
    TVersionAnswer answer;
    answer.failure = worker->Failure();
    answer.status = worker->Status();
    if (answer.failure == THttpFailure::None)
        answer = ReadAnswer(worker->sRtn, _host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    Ended(answer);
}

void TUpdateThread::GiveUp() {
    TGetHttp* worker = objhttp;
    if (!worker)
        return;
    objhttp = nullptr;
    worker->requestInterruption(); // its end comes and frees it
    TVersionAnswer answer;
    answer.failure = THttpFailure::TimedOut;
    Ended(answer);
}

void TUpdateThread::Ended(const TVersionAnswer& answer) {
    tmrcheck->setInterval(SleepMs);
    tmrcheck->start();
    Q_EMIT Checked(answer);
}

TVersionAnswer TUpdateThread::ReadAnswer(const QString& answer, bool secure) {
    TVersionAnswer read;
    if (IsBlank(answer))
        return read;
    const QStringList fields = DelimitedSplit(answer, u'`');
    if (fields.size() < 2)
        return read;
    TGetUpInfo info;
    // A package comes over http or https; from a service asked over https, over https only.
    const auto package = [secure](const QString& field) {
        return field.contains(QLatin1String("https://")) || (!secure && field.contains(QLatin1String("http://")));
    };
    if (package(fields[0]))
        info.DownUrl = fields[0];
    if (package(fields[1]))
        info.UpUrl = fields[1];
    // The version a package's signature must name.
    if (fields.size() > 2 && IsVersion(fields[2]))
        info.Version = fields[2];
    read.info = info;
    return read;
}
