#include "updatethread.h"

#include "gethttp.h"
#include "global.h"
#include "osutils.h"
#include "polltimer.h"
#include "servicerequest.h"
#include "textsplit.h"
#include "versions.h"

#include <QFileInfo>

TUpdateThread::TUpdateThread(const QString& host, const QString& ver, const QString& stype, QObject* parent)
    : QObject(parent), _host(QStringLiteral("%1client.aspx?v=%2&t=%3").arg(host, ver, stype)),
      tmrcheck(new TPollTimer(this)) {
    tmrcheck->setSingleShot(true);
    connect(tmrcheck, &TPollTimer::timeout, this, &TUpdateThread::Check);
}

// A check under way is given up; freeing its worker waits for the engine to let go of it.
TUpdateThread::~TUpdateThread() {
    if (TGetHttp* worker = objhttp) {
        worker->requestInterruption();
        delete worker;
    }
}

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
    objhttp = StartRequest(QStringLiteral("client"), _host + QStringLiteral("&u=") + GetUpdaterVersion(), this,
                           [this](TGetHttp* worker, const QString&) { Answered(worker); });
}

void TUpdateThread::Answered(TGetHttp* worker) {
    objhttp = nullptr;
    TVersionAnswer answer;
    answer.failure = worker->Failure(); // TimedOut when the limit gave it up
    answer.status = worker->Status();
    if (answer.failure == THttpFailure::None)
        answer = ReadAnswer(worker->sRtn, _host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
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
