#pragma once

#include "httpresult.h"
#include "protocol.h"

#include <QPointer>

#include <functional>

class QObject;
class TGetHttp;

// One action under way: its owner may give it up, and its end then reaches nobody.
class TServiceCall {
public:
    TServiceCall() = default;
    explicit TServiceCall(TGetHttp* worker);
    // Not ended yet (nor given up).
    bool Pending() const;
    void Cancel();

private:
    QPointer<TGetHttp> worker;
};

// Where an action goes and for whom: the base address of the host in use, the account and its session token.
struct TActionTarget {
    QString baseUrl;
    QString user;
    QString token;
};
// The target of the application's session (BaseUrl and the account of UserInfo).
TActionTarget CurrentTarget();

// The one way a request reaches the service: the action's address is formed from target and its worker started. done
// gets the worker and its answer on the main thread: the body, or the empty text when the request failed or has not
// answered within Timing().requestLimitMs on the program's clock (TPollClock; its worker is then told to give up and
// its answer, should it still come, reaches nothing). done is not called once context is gone or the worker has been
// told to give up (requestInterruption) by its owner. The worker frees itself once finished.
TGetHttp* StartAction(const TActionTarget& target, const QString& cmd, const TParams& params, QObject* context,
                      std::function<void(TGetHttp* worker, const QString& sRtn)> done, int isleep = 0);

// As StartAction, for a request of the service at an address of its own (the version check's "client.aspx"): the
// same worker, the same limit on the program's clock, and its end counts for the service's reach as an action's does.
TGetHttp* StartRequest(const QString& cmd, const QString& url, QObject* context,
                       std::function<void(TGetHttp* worker, const QString& sRtn)> done, int isleep = 0);

// One action sent and answered on the calling thread, within limitMs in all, for the end of a session, when no event
// loop will run for an answer: the answer, or the empty text with the reason in failure.
QString RunActionNow(const TActionTarget& target, const QString& cmd, const TParams& params, int limitMs,
                     THttpFailure* failure = nullptr);

// The requests started whose end has not been handled yet (tests wait for none before they move the clock).
int OutstandingRequests();
