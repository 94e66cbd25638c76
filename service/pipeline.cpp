#include "pipeline.h"

#include "gethttp.h"
#include "osutils.h"
#include "platform.h"
#include "session.h"

#include <QMutexLocker>

THttpPipeline::THttpPipeline(TPipelineView* view, QObject* parent) : QObject(parent), view(view) {
    tmrwatch.setObjectName(QStringLiteral("tmrwatch"));
    tmrwatch.setInterval(1000);
    connect(&tmrwatch, &QTimer::timeout, this, &THttpPipeline::tmrwatchTimer);
}

THttpPipeline::~THttpPipeline() {
    QList<TGetHttp*> running = workers.keys();
    for (const QPointer<TGetHttp>& worker : std::as_const(abandoned)) {
        if (worker)
            running.append(worker);
    }
    for (TGetHttp* worker : std::as_const(running)) {
        worker->disconnect(this);
        worker->requestInterruption();
    }
    qDeleteAll(running); // each waits for its thread
}

void THttpPipeline::Route(const QString& cmd, Handler handler) {
    routes.insert(cmd, std::move(handler));
}

void THttpPipeline::ExecCMD(const QString& cmd, const TParams& params, int isleep) {
    if (BaseUrl.isEmpty())
        return;
    const QString user = UserInfo ? UserInfo->user : QString();
    const QString token = UserInfo ? UserInfo->token : QString();
    if (cmd != QLatin1String("loginIn")) {
        if (cmd == QLatin1String("getfavlist"))
            WaitText = QStringLiteral("正在获取已收藏项目");
        else if (cmd == QLatin1String("getprolist"))
            WaitText = QStringLiteral("正在获取项目列表");
        else
            WaitText.clear();
        if (cmd != QLatin1String("getUserInfos"))
            view->SetWaitState(false);
    }
    bhttpdone = false;
    auto* worker = new TGetHttp(cmd, ActionUrl(BaseUrl, cmd, user, token, params), isleep);
    workers.insert(worker, Platform::current().tickMs() + isleep);
    objhttp = worker;
    connect(worker, &TGetHttp::finished, this, [this, worker] {
        if (!workers.remove(worker))
            return; // abandoned by a cancel or the time limit
        if (workers.isEmpty())
            tmrwatch.stop();
        HttpDone(worker->APICMD, worker->sRtn);
        worker->deleteLater();
    });
    worker->start();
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

void THttpPipeline::Abandon(TGetHttp* worker) {
    worker->disconnect(this);
    workers.remove(worker);
    abandoned.removeIf([](const QPointer<TGetHttp>& p) { return p.isNull(); });
    abandoned.append(worker);
    connect(worker, &TGetHttp::finished, worker, &QObject::deleteLater);
    if (worker->isFinished())
        worker->deleteLater();
    worker->requestInterruption();
}

void THttpPipeline::tmrwatchTimer() {
    // A host that takes the request and never answers must not keep the window busy for ever: past the limit
    // the request ends as a failed one.
    const qint64 now = Platform::current().tickMs();
    QList<TGetHttp*> expired;
    for (auto it = workers.cbegin(); it != workers.cend(); ++it) {
        if (now - it.value() >= kRequestTimeoutMs)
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
        (*route)(sRtn);
    } catch (...) {
        // a failing handler must not take the dispatcher down with it
    }
}
