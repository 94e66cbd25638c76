#include "servicerequest.h"

#include "gethttp.h"
#include "session.h"

#include <QPointer>

TGetHttp* StartAction(const QString& cmd, const TParams& params, QObject* context,
                      std::function<void(TGetHttp* worker)> done, int isleep) {
    const QString user = UserInfo ? UserInfo->user : QString();
    const QString token = UserInfo ? UserInfo->token : QString();
    auto* worker = new TGetHttp(cmd, ActionUrl(BaseUrl, cmd, user, token, params), isleep);
    const QPointer<QObject> guard(context);
    QObject::connect(worker, &TGetHttp::finished, worker, [worker, guard, done = std::move(done)] {
        // Asked for before the handler runs, so not carried out in a modal box the handler opens: its answer
        // text stays valid until the handler has returned.
        worker->deleteLater();
        if (guard && !worker->isInterruptionRequested())
            done(worker);
    });
    worker->start();
    return worker;
}
