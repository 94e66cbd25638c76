#include "servicerequest.h"

#include "gethttp.h"
#include "httpget.h"
#include "pollclock.h"
#include "servicereach.h"
#include "session.h"
#include "textcodec.h"
#include "timing.h"

#include <QPointer>

#include <memory>
#include <set>

namespace {

// One request out, on the program's clock until its limit: a host that takes a request and never answers must
// hold neither the wait window nor a frame's only request slot for ever. Past the limit the request ends as a failed
// one. Every request out, the pipeline's and the frames' alike, is watched so, by the clock's one timer.
class TOutstanding final : public TPollClock::TDue, public std::enable_shared_from_this<TOutstanding> {
public:
    TOutstanding(TGetHttp* worker, QObject* context, std::function<void(TGetHttp* worker, const QString& sRtn)> done)
        : worker(worker), guard(context), done(std::move(done)), answersWhenSent(TServiceReach::Instance().Answers()) {
        all.insert(this);
    }
    ~TOutstanding() override { all.erase(this); }

    // Its end is still wanted: its owner has not given up on it, nor gone.
    bool Wanted() const { return worker && guard && !worker->isInterruptionRequested(); }

    // The answer came: handled unless the limit has ended the request already.
    void Answered() {
        const bool inTime = Scheduled();
        TPollClock::Cancel(this);
        TPollClock::Cancel(&overdue);
        if (inTime && Wanted()) {
            TServiceReach::Instance().RequestEnded(worker->Failure());
            done(worker, worker->sRtn);
        }
    }

    // On the clock from now: overdue after the re-arm time, ended at the limit.
    void Watch(int isleep) {
        const qint64 sentAt = TPollClock::Now() + isleep;
        TPollClock::Instance().Schedule(this, sentAt + Timing().requestLimitMs);
        if (Timing().rearmMs < Timing().requestLimitMs)
            TPollClock::Instance().Schedule(&overdue, sentAt + Timing().rearmMs);
    }

    static int Watched() {
        int wanted = 0;
        for (const TOutstanding* request : all)
            wanted += request->Scheduled() && request->Wanted() ? 1 : 0;
        return wanted;
    }

private:
    void Due(qint64) override {
        if (!Wanted())
            return;
        const std::shared_ptr<TOutstanding> keep = shared_from_this(); // the handler may free the worker, and this
        worker->EndedByLimit();
        worker->requestInterruption();
        TServiceReach::Instance().RequestEnded(THttpFailure::TimedOut);
        done(worker, QString());
    }

    // Due once the request has been out for the re-arm time: a stopped service that keeps its connections open
    // answers nothing and fails nothing until the limit, and is said to be out of reach long before.
    class TOverdue final : public TPollClock::TDue {
    public:
        explicit TOverdue(const TOutstanding& request) : request(request) {}

    private:
        void Due(qint64) override {
            if (request.Wanted())
                TServiceReach::Instance().RequestOverdue(request.answersWhenSent);
        }
        const TOutstanding& request;
    };

    QPointer<TGetHttp> worker;
    QPointer<QObject> guard;
    std::function<void(TGetHttp* worker, const QString& sRtn)> done;
    const quint64 answersWhenSent;
    TOverdue overdue{*this};
    static inline std::set<TOutstanding*> all;
};

} // namespace

TActionTarget CurrentTarget() {
    return {BaseUrl, UserInfo ? UserInfo->user : QString(), UserInfo ? UserInfo->token : QString()};
}

TServiceCall::TServiceCall(TGetHttp* worker) : worker(worker) {}

bool TServiceCall::Pending() const {
    return worker && !worker->isInterruptionRequested();
}

void TServiceCall::Cancel() {
    if (worker)
        worker->requestInterruption(); // it frees itself; its end reaches nothing
    worker = nullptr;
}

TGetHttp* StartAction(const TActionTarget& target, const QString& cmd, const TParams& params, QObject* context,
                      std::function<void(TGetHttp* worker, const QString& sRtn)> done, int isleep) {
    return StartRequest(cmd, ActionUrl(target.baseUrl, cmd, target.user, target.token, params), context,
                        std::move(done), isleep);
}

TGetHttp* StartRequest(const QString& cmd, const QString& url, QObject* context,
                       std::function<void(TGetHttp* worker, const QString& sRtn)> done, int isleep) {
    auto* worker = new TGetHttp(cmd, url, isleep);
    auto request = std::make_shared<TOutstanding>(worker, context, std::move(done));
    QObject::connect(worker, &TGetHttp::finished, worker, [worker, request] {
        // Asked for before the handler runs, so not carried out in a modal box the handler opens: its answer
        // text stays valid until the handler has returned.
        worker->deleteLater();
        request->Answered();
    });
    request->Watch(isleep);
    worker->start();
    return worker;
}

int OutstandingRequests() {
    return TOutstanding::Watched();
}

QString RunActionNow(const TActionTarget& target, const QString& cmd, const TParams& params, int limitMs,
                     THttpFailure* failure) {
    THttpOptions options;
    options.connectTimeoutMs = std::min<long>(limitMs, Timing().requestConnectMs);
    options.totalTimeoutMs = limitMs;
    options.maxBody = 64 * 1024;
    const THttpResult r = HttpGet(ActionUrl(target.baseUrl, cmd, target.user, target.token, params), options);
    THttpFailure why = r.Failure();
    QString answer;
    if (why == THttpFailure::None) {
        answer = DecodeText(r.body, CharsetOf(r.contentType));
        if (!IsServiceAnswer(r.status, r.contentType, answer)) {
            answer.clear();
            why = THttpFailure::Unrecognised;
        }
    }
    if (failure)
        *failure = why;
    return answer;
}
