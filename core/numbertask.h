#pragma once

#include "polltimer.h"
#include "serviceclient.h"
#include "taskrecord.h"

#include <QList>
#include <QObject>

class TSysInfo;

// Where one number's task stands.
enum class TTaskState {
    Waiting,     // polls for its SMS (a locked task also after its SMS, until its time is up)
    Received,    // its SMS came: polling ended by itself
    TimedOut,    // its five minutes are over
    SendOnly,    // its project only sends: nothing to poll
    Released,    // ended by "释放号码"
    Blacklisted, // ended by "加入黑名单"
    Closed,      // ended otherwise (signed out, removed, the program ends)
};

// Where the SMS sent from the number stands.
enum class TSendState {
    None,         // nothing sent
    Queued,       // waits for the task's request slot, held by a poll
    Submitting,   // handed to the service, no answer yet
    Submitted,    // the service took it: its delivery is checked
    Checking,     // a delivery check went out (SendChecks() of them since the last click)
    Delivered,    // "succ"
    Failed,       // "fail"
    SubmitFailed, // the service did not take it
};

// One number handed out for one project, its whole life without a window: it polls the service on the program's
// clock (TPollTimer) for the project's SMS for at most five minutes from its start, takes the code out of each SMS
// by the extraction settings it is given, sends an SMS from the number and follows its delivery, and is released
// or blacklisted. It has at most one request of its own out at a time; the one poll or check that is out when it
// ends is given up and its answer reaches nothing.
class TNumberTask final : public QObject {
    Q_OBJECT
public:
    // A task polls for at most this long after its start.
    static constexpr qint64 kBudgetMs = 300000;

    // task says what was handed out (pid, project, type, number, lock, recipients); settings are the extraction
    // settings and the poll interval, read at each use (none: polls every 3 seconds, takes out no code).
    TNumberTask(TServiceClient& client, const THistoryTask& task, const TSysInfo* settings, QObject* parent = nullptr);
    ~TNumberTask() override; // a request out is given up

    const THistoryTask& Task() const { return task; }
    // The extraction settings it works with (may be none).
    const TSysInfo* Settings() const { return settings; }
    QString Mobile() const { return task.mobile; }
    QString Pid() const { return task.pid; }
    bool Locked() const { return task.lock; }
    // The name of the task in the history.
    QString Key() const { return task.key; }
    void SetKey(const QString& key) { task.key = key; }

    TTaskState State() const { return state; }
    // Still waiting for its code (or, locked, for the end of its time).
    bool Open() const { return state == TTaskState::Waiting; }
    // Ended by the user or the program (released, blacklisted, closed).
    bool Ended() const;
    // A poll is due or out.
    bool Polling() const { return trmget.isActive() || call.Pending(); }
    int PollCount() const { return polls; }
    // The SMS received (and those it had before a restart), oldest first, each with its code.
    const QList<THistorySms>& Sms() const { return received; }
    qint64 StartTick() const { return startTick; }
    // What is left of the five minutes, on the program's clock.
    qint64 TimeLeftMs() const;

    TSendState SendState() const { return sendState; }
    // A delivery check of the SMS sent is due on the program's clock.
    bool DeliveryDue() const { return tmrsend.isActive(); }
    // Why the latest of its requests that failed did (none before one has).
    const std::optional<TServiceFailure>& LastFailure() const { return lastFailure; }
    int SendChecks() const { return sendChecks; }

    // Begins polling (the first poll somewhere in the second half of the interval, so tasks made together do not
    // poll in step); a send-only task goes to SendOnly.
    void Start();
    // A task started before a restart, elapsedMs ago: its time runs on from there, and the SMS it had count as
    // received (not charged again). Call before Start().
    void Resume(qint64 elapsedMs, const QList<THistorySms>& sms);
    // One poll now (a click on the poll count); nothing while another request of the task is out.
    void PollNow();

    // Sends text to recipient, or once an SMS has been sent, checks its delivery at once. The text must not be
    // empty.
    void Send(const QString& recipient, const QString& text);

    // Ends the task and tells the service: ReleaseDone / BlacklistDone say how that went. The request can be given
    // up through EndCall().
    void Release();
    void Blacklist();
    const TServiceCall& EndCall() const { return endCall; }
    // Ends the task without a request (how: Released, Blacklisted or Closed): the caller tells the service.
    void End(TTaskState how);

Q_SIGNALS:
    void StateChanged(TTaskState state);
    // A poll went out (count is PollCount()).
    void PollSent(int count);
    // An SMS came; code is what was taken out of it (empty when none was), hasLetters that it was found under
    // digits only but has letters.
    void SmsArrived(const QString& sms, const QString& code, bool hasLetters);
    // The service has charged the account for this number: its first SMS came, or its SMS was delivered.
    void Charged();
    void SendStateChanged(TSendState state);
    // The SMS went to the service (before its answer).
    void SmsSubmitted(const QString& recipient, const QString& text);
    // A request of the task failed (the task goes on as it can): its reason for the user.
    void RequestFailed(const TServiceFailure& failure);
    void ReleaseDone(const TServiceResult<TDone>& result);
    void BlacklistDone(const TServiceResult<int>& result);

private:
    int PollIntervalMs() const;
    // The handler of an answer to the task's own request: it runs unless the task has ended meanwhile, and the
    // SMS waiting for the slot goes out after it.
    template <typename T> TServiceClient::TDoneFn<T> Answer(void (TNumberTask::*handler)(const TServiceResult<T>&));
    void trmgetTimer();
    void tmrsendTimer();
    void PollAnswer(const TServiceResult<std::optional<QString>>& result);
    void SubmitSms();
    void CheckDelivery();
    void SendAnswer(const TServiceResult<TDone>& result);
    void DeliveryAnswer(const TServiceResult<TDelivery>& result);
    void SetState(TTaskState next);
    void SetSendState(TSendState next);

    TServiceClient& client;
    THistoryTask task;
    const TSysInfo* settings;
    TTaskState state = TTaskState::Waiting;
    TSendState sendState = TSendState::None;
    TPollTimer trmget{this};
    TPollTimer tmrsend{this};
    TServiceCall call;    // the one request of the task out
    TServiceCall endCall; // its release or blacklisting
    QList<THistorySms> received;
    std::optional<TServiceFailure> lastFailure;
    qint64 startTick = 0;
    int polls = 0;
    int sendChecks = 0;
    bool sendWaiting = false; // the SMS waits for the request slot
    QString recipient;
    QString text;
};
