#include "pipeline.h"

#include "gethttp.h"
#include "osutils.h"
#include "servicerequest.h"

THttpPipeline::THttpPipeline(TPipelineView* view, QObject* parent) : QObject(parent), view(view) {}

THttpPipeline::~THttpPipeline() {
    for (const QPointer<TGetHttp>& worker : std::as_const(started)) {
        if (worker)
            worker->requestInterruption();
    }
    for (const QPointer<TGetHttp>& worker : std::as_const(started))
        delete worker.data(); // waits for its thread
}

void THttpPipeline::Route(const QString& cmd, Handler handler, const QString& waitText) {
    routes.insert(cmd, {std::move(handler), waitText});
}

void THttpPipeline::SetTarget(std::function<TActionTarget()> where) {
    target = std::move(where);
}

void THttpPipeline::ExecCMD(const QString& cmd, const TParams& params, int isleep) {
    const TActionTarget to = target();
    if (to.baseUrl.isEmpty())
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
        to, cmd, params, this,
        [this](TGetHttp* done, const QString& sRtn) {
            if (workers.remove(done)) // not abandoned by a cancel
                HttpDone(done->APICMD, sRtn, done->Failure(), done->Status(), done->Certificate());
        },
        isleep);
    workers.insert(worker);
    started.removeIf([](const QPointer<TGetHttp>& p) { return p.isNull(); });
    started.append(worker);
    objhttp = worker;
}

void THttpPipeline::Await(const TServiceCall& call) {
    awaited = call;
    WaitText.clear();
    view->SetWaitState(false);
    bhttpdone = false;
}

void THttpPipeline::AwaitEnded() {
    awaited = TServiceCall();
    bhttpdone = true;
    view->SetWaitState(true);
}

bool THttpPipeline::CancelHttp() {
    if (awaited.Pending()) {
        awaited.Cancel();
        HttpDone(QString(), QString());
        return true;
    }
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
    if (awaited.Pending()) {
        awaited.Cancel();
        HttpDone(QString(), QString());
    }
    if (workers.isEmpty())
        return;
    const QList<TGetHttp*> outstanding = workers.values();
    for (TGetHttp* worker : outstanding)
        Abandon(worker);
    HttpDone(QString(), QString());
}

void THttpPipeline::Abandon(TGetHttp* worker) {
    workers.remove(worker);
    worker->requestInterruption(); // it frees itself once its thread has given up
}

void THttpPipeline::HttpDone(const QString& cmd, const QString& sRtn, THttpFailure failure, long status,
                             TCertificateProblem certificate) {
    bhttpdone = true;
    view->SetWaitState(true);
    if (cmd.isEmpty())
        return;
    QString message = SharedErrorText(sRtn);
    // At sign-in this word means the name or the password, not an expired session.
    if (cmd == QLatin1String("loginIn") && sRtn == QLatin1String("login_error"))
        message = WrongPasswordText();
    if (!message.isEmpty()) {
        view->SharedErrorArrived();
        ShowMessageBox(message, NoticeCaption(), 1);
        return;
    }
    const auto route = routes.constFind(cmd);
    if (route == routes.constEnd())
        return;
    // A handler may send again, and its answer come inside a modal box of this one: each sees its own.
    const THttpFailure outerFailure = std::exchange(answerFailure, failure);
    const long outerStatus = std::exchange(answerStatus, status);
    const TCertificateProblem outerCertificate = std::exchange(answerCertificate, certificate);
    route->handler(sRtn);
    answerFailure = outerFailure;
    answerStatus = outerStatus;
    answerCertificate = outerCertificate;
}
