#include "servicerequest.h"

#include "gethttp.h"
#include "pollclock.h"
#include "session.h"
#include "timing.h"

#include <QCoreApplication>
#include <QPointer>

#include <map>
#include <memory>

namespace {

struct TOutstanding {
    QPointer<TGetHttp> worker;
    QPointer<QObject> guard;
    std::function<void(TGetHttp* worker, const QString& sRtn)> done;
    std::pair<qint64, quint64> key; // deadline, then order of start

    // Its end is still wanted: its owner has not given up on it, nor gone.
    bool Wanted() const { return worker && guard && !worker->isInterruptionRequested(); }
};

// Every request out, the pipeline's and the frames' alike, under one timer on the program's clock: a host that
// takes a request and never answers must hold neither the wait window nor a frame's only request slot for ever.
// Past the limit the request ends as a failed one.
class TRequestWatch final : public QObject, private TPollClock::TDue {
public:
    static TRequestWatch& Instance() {
        static QPointer<TRequestWatch> watch;
        if (!watch)
            watch = new TRequestWatch(QCoreApplication::instance()); // lives as long as the application
        return *watch;
    }

    void Add(const std::shared_ptr<TOutstanding>& request, qint64 deadlineMs) {
        request->key = {deadlineMs, ++started};
        watched.emplace(request->key, request);
        Rearm();
    }

    // False when it was no longer watched: its limit has ended it.
    bool Remove(const TOutstanding& request) {
        const bool was = watched.erase(request.key) > 0;
        Rearm();
        return was;
    }

    int Count() const {
        int wanted = 0;
        for (const auto& entry : watched)
            wanted += entry.second->Wanted() ? 1 : 0;
        return wanted;
    }

private:
    explicit TRequestWatch(QObject* parent) : QObject(parent) {}

    void Due(qint64 nowMs) override { tmrwatchTimer(nowMs); }

    void tmrwatchTimer(qint64 nowMs) {
        // Taken one at a time: a handler may start or give up other requests.
        while (!watched.empty() && watched.begin()->first.first <= nowMs) {
            const std::shared_ptr<TOutstanding> request = watched.begin()->second;
            watched.erase(watched.begin());
            Rearm(); // a handler may run a nested event loop (a message box): the others go on meanwhile
            if (!request->Wanted())
                continue;
            TGetHttp* worker = request->worker;
            worker->requestInterruption();
            request->done(worker, QString());
        }
        Rearm();
    }

    void Rearm() {
        if (watched.empty()) {
            TPollClock::Cancel(this);
            return;
        }
        const qint64 next = watched.begin()->first.first;
        if (!Scheduled() || DueMs() != next)
            TPollClock::Instance().Schedule(this, next);
    }

    std::map<std::pair<qint64, quint64>, std::shared_ptr<TOutstanding>> watched;
    quint64 started = 0;
};

} // namespace

TGetHttp* StartAction(const QString& cmd, const TParams& params, QObject* context,
                      std::function<void(TGetHttp* worker, const QString& sRtn)> done, int isleep) {
    const QString user = UserInfo ? UserInfo->user : QString();
    const QString token = UserInfo ? UserInfo->token : QString();
    auto* worker = new TGetHttp(cmd, ActionUrl(BaseUrl, cmd, user, token, params), isleep);
    auto request = std::make_shared<TOutstanding>();
    request->worker = worker;
    request->guard = context;
    request->done = std::move(done);
    QObject::connect(worker, &TGetHttp::finished, worker, [worker, request] {
        // Asked for before the handler runs, so not carried out in a modal box the handler opens: its answer
        // text stays valid until the handler has returned.
        worker->deleteLater();
        if (TRequestWatch::Instance().Remove(*request) && request->Wanted())
            request->done(worker, worker->sRtn);
    });
    TRequestWatch::Instance().Add(request, TPollClock::Now() + isleep + Timing().requestLimitMs);
    worker->start();
    return worker;
}

int OutstandingRequests() {
    return TRequestWatch::Instance().Count();
}
