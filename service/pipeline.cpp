#include "pipeline.h"

#include "gethttp.h"
#include "global.h"
#include "osutils.h"
#include "platform.h"
#include "servicerequest.h"
#include "session.h"
#include "timing.h"

#include <QMutexLocker>

THttpPipeline::THttpPipeline(TPipelineView* view, QObject* parent) : QObject(parent), view(view) {
    tmrwatch.setObjectName(QStringLiteral("tmrwatch"));
    tmrwatch.setInterval(Timing().watchdogMs);
    connect(&tmrwatch, &QTimer::timeout, this, &THttpPipeline::tmrwatchTimer);
}

THttpPipeline::~THttpPipeline() {
    QList<TGetHttp*> running = workers.keys();
    for (const QPointer<TGetHttp>& worker : std::as_const(abandoned)) {
        if (worker)
            running.append(worker);
    }
    for (TGetHttp* worker : std::as_const(running))
        worker->requestInterruption();
    qDeleteAll(running); // each waits for its thread
}

void THttpPipeline::Route(const QString& cmd, Handler handler, const QString& waitText) {
    routes.insert(cmd, {std::move(handler), waitText});
}

void THttpPipeline::ExecCMD(const QString& cmd, const TParams& params, int isleep) {
    if (BaseUrl.isEmpty())
        return;
    // The sign-in and the account figures run behind the login window or the status bar, never the wait window.
    if (cmd != QLatin1String("loginIn")) {
        const auto route = routes.constFind(cmd);
        WaitText = route != routes.constEnd() ? route->waitText : QString();
        if (cmd != QLatin1String("getUserInfos"))
            view->SetWaitState(false);
    }
    bhttpdone = false;
    TGetHttp* worker = StartAction(
        cmd, params, this,
        [this](TGetHttp* done) {
            if (!workers.remove(done))
                return; // abandoned by a cancel or the time limit
            if (workers.isEmpty())
                tmrwatch.stop();
            HttpDone(done->APICMD, done->sRtn);
        },
        isleep);
    workers.insert(worker, Platform::current().tickMs() + isleep);
    objhttp = worker;
    tmrwatch.start();
}

bool THttpPipeline::CancelHttp() {
    if (!objhttp || bhttpdone)
        return false;
    TGetHttp* worker = objhttp;
    if (!workers.contains(worker))
        return false; // its answer is being dispatched
    Abandon(worker);
    HttpDone(QString(), QString());
    return true;
}

void THttpPipeline::EndSession() {
    if (workers.isEmpty())
        return;
    const QList<TGetHttp*> outstanding = workers.keys();
    for (TGetHttp* worker : outstanding)
        Abandon(worker);
    tmrwatch.stop();
    HttpDone(QString(), QString());
}

void THttpPipeline::Abandon(TGetHttp* worker) {
    workers.remove(worker);
    abandoned.removeIf([](const QPointer<TGetHttp>& p) { return p.isNull(); });
    abandoned.append(worker); // it frees itself once its thread has given up
    worker->requestInterruption();
}

void THttpPipeline::tmrwatchTimer() {
    // A host that takes the request and never answers must not keep the window busy for ever: past the limit
    // the request ends as a failed one.
    const qint64 now = Platform::current().tickMs();
    QList<TGetHttp*> expired;
    for (auto it = workers.cbegin(); it != workers.cend(); ++it) {
        if (now - it.value() >= Timing().requestLimitMs)
            expired.append(it.key());
    }
    if (workers.size() == expired.size())
        tmrwatch.stop();
    for (TGetHttp* worker : std::as_const(expired)) {
        const QString cmd = worker->APICMD;
        Abandon(worker);
        HttpDone(cmd, QString());
    }
}

void THttpPipeline::HttpDone(const QString& cmd, const QString& sRtn) {
    QMutexLocker lock(&CSHttp);
    bhttpdone = true;
    view->SetWaitState(true);
    if (cmd.isEmpty())
        return;
    const QString message = SharedErrorText(sRtn);
    if (!message.isEmpty()) {
        view->SharedErrorArrived();
        ShowMessageBox(message, QStringLiteral("提示"), 1);
        return;
    }
    const auto route = routes.constFind(cmd);
    if (route == routes.constEnd())
        return;
    try {
        route->handler(sRtn);
    } catch (...) {
        // a failing handler must not take the dispatcher down with it
        LogSwallowed(qPrintable(QStringLiteral("answer of ") + cmd));
    }
}
