#include "pipeline.h"

#include "gethttp.h"
#include "osutils.h"
#include "session.h"

#include <QMutexLocker>

THttpPipeline::THttpPipeline(TPipelineView* view, QObject* parent) : QObject(parent), view(view) {}

THttpPipeline::~THttpPipeline() {
    for (const QPointer<TGetHttp>& worker : std::as_const(abandoned)) {
        if (worker)
            workers.append(worker);
    }
    for (TGetHttp* worker : std::as_const(workers)) {
        worker->disconnect(this);
        worker->requestInterruption();
    }
    qDeleteAll(workers); // each waits for its thread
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
    workers.append(worker);
    objhttp = worker;
    connect(worker, &TGetHttp::finished, this, [this, worker] {
        if (!workers.removeOne(worker))
            return; // abandoned by a cancel
        HttpDone(worker);
        worker->deleteLater();
    });
    worker->start();
}

bool THttpPipeline::CancelHttp() {
    if (!objhttp || bhttpdone)
        return false;
    TGetHttp* worker = objhttp;
    if (!workers.contains(worker))
        return false; // its answer is being dispatched
    // Abandoned: its answer is no longer wanted; it frees itself once its thread has given up.
    worker->disconnect(this);
    workers.removeOne(worker);
    abandoned.removeIf([](const QPointer<TGetHttp>& p) { return p.isNull(); });
    abandoned.append(worker);
    connect(worker, &TGetHttp::finished, worker, &QObject::deleteLater);
    if (worker->isFinished())
        worker->deleteLater();
    worker->requestInterruption();
    HttpDone(nullptr);
    return true;
}

void THttpPipeline::HttpDone(TGetHttp* worker) {
    QMutexLocker lock(&CSHttp);
    bhttpdone = true;
    view->SetWaitState(true);
    if (!worker)
        return;
    const QString message = SharedErrorText(worker->sRtn);
    if (!message.isEmpty()) {
        view->SharedErrorArrived();
        ShowMessageBox(message, QStringLiteral("提示"), 1);
        return;
    }
    const auto route = routes.constFind(worker->APICMD);
    if (route == routes.constEnd())
        return;
    try {
        (*route)(worker->sRtn);
    } catch (...) {
        // a failing handler must not take the dispatcher down with it
    }
}
