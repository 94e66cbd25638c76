#pragma once

#include "httpresult.h"
#include "protocol.h"
#include "servicerequest.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>

class TGetHttp;

// What the pipeline needs of the window that owns it.
class TPipelineView {
public:
    virtual ~TPipelineView() = default;
    // false: busy (pages disabled, wait window shown); true: done.
    virtual void SetWaitState(bool bdone) = 0;
    // A shared error word arrived: the login window, if any, takes its button back.
    virtual void SharedErrorArrived() = 0;
};

// The single road of the account logic and the pages to the service: one request worker per action, the wait
// window while it runs, and the dispatcher that hands each answer to the handler of its action.
class THttpPipeline final : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(const QString& answer)>;

    explicit THttpPipeline(TPipelineView* view, QObject* parent = nullptr);
    ~THttpPipeline() override; // ends the requests still out; their answers are dropped

    // The handler of an action's answer, and the wait window's text while it is out (empty: the default
    // text). Answers of actions without one are dropped. Each page routes the actions it sends.
    void Route(const QString& cmd, Handler handler, const QString& waitText = QString());

    // Where the actions go and for whom, asked at each request; the application's session (CurrentTarget) unless set.
    void SetTarget(std::function<TActionTarget()> target);

    // Sends one action to the target (StartAction, whose time limit ends a request that
    // is not answered as a failed one: the empty answer). Does nothing while the target has no address.
    void ExecCMD(const QString& cmd, const TParams& params, int isleep = 0);
    // A request a page sent itself, through the same engine, that the user waits for as for one of the pipeline's:
    // the wait window shows until AwaitEnded(), and its cancel gives the request up (its answer then reaches
    // nothing).
    void Await(const TServiceCall& call);
    void AwaitEnded();
    // Abandons the newest request (or the one awaited); true when it was still outstanding. Its answer never
    // reaches a handler.
    bool CancelHttp();
    // Abandons every request still out and releases the window: nothing sent for the account that signed out
    // may act once another one has signed in.
    void EndSession();

    // The action-specific text of the wait window; empty for the default text.
    QString WaitText;
    // False from the start of a request until an answer or a cancel has been dispatched.
    bool bhttpdone = true;

    // Inside a handler: why its answer is empty (None when the service answered), and the HTTP status that came.
    THttpFailure AnswerFailure() const { return answerFailure; }
    long AnswerStatus() const { return answerStatus; }
    TCertificateProblem AnswerCertificate() const { return answerCertificate; }

    // The requests still out (tests and tear-down).
    int Outstanding() const { return static_cast<int>(workers.size()); }

private:
    // The dispatcher; an empty cmd stands for a cancel, which only releases the window.
    void HttpDone(const QString& cmd, const QString& sRtn, THttpFailure failure = THttpFailure::None, long status = 0,
                  TCertificateProblem certificate = TCertificateProblem::None);
    // The worker's answer is no longer wanted; it frees itself once its thread has given up.
    void Abandon(TGetHttp* worker);

    TPipelineView* view;
    struct TRoute {
        Handler handler;
        QString waitText;
    };
    QHash<QString, TRoute> routes;
    QPointer<TGetHttp> objhttp;
    TServiceCall awaited;
    QSet<TGetHttp*> workers;           // answers still wanted
    QList<QPointer<TGetHttp>> started; // maybe still running: ended when the pipeline goes
    THttpFailure answerFailure = THttpFailure::None;
    long answerStatus = 0;
    TCertificateProblem answerCertificate = TCertificateProblem::None;
    std::function<TActionTarget()> target = CurrentTarget;
};
