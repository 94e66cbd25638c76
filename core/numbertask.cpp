/*
 * Runs one number's task with two TPollTimers and a single request slot, call. trmget paces the
 * code polls and tmrsend paces the delivery checks of the SMS sent. Each answer goes through
 * Answer, which frees the slot, drops the answer if the task has ended, records failures, and then
 * lets a queued SMS go out. End stops both timers and gives up the request that is out. Release
 * and Blacklist use their own slot, endCall, so their answers arrive after the task has ended.
 */
#include "numbertask.h"

#include "platform.h"
#include "structutil.h"
#include "timing.h"

#include <QRandomGenerator>

TNumberTask::TNumberTask(TServiceClient& client, const THistoryTask& task, const TSysInfo* settings, QObject* parent)
    : QObject(parent), client(client), task(task), settings(settings), startTick(Platform::current().tickMs()) {
    trmget.setObjectName(QStringLiteral("trmget"));
    connect(&trmget, &TPollTimer::timeout, this, &TNumberTask::trmgetTimer);
    tmrsend.setObjectName(QStringLiteral("tmrsend"));
    tmrsend.setInterval(PollIntervalMs());
    connect(&tmrsend, &TPollTimer::timeout, this, &TNumberTask::tmrsendTimer);
}

TNumberTask::~TNumberTask() {
    call.Cancel();
    endCall.Cancel();
}

int TNumberTask::PollIntervalMs() const {
    return (settings ? settings->GetCodeTime() : 3) * 1000;
}

bool TNumberTask::Ended() const {
    return state == TTaskState::Released || state == TTaskState::Blacklisted || state == TTaskState::Closed;
}

qint64 TNumberTask::TimeLeftMs() const {
    // Example: started 100000 ms ago, it has 200000 ms left. At or past the budget it has 0.
    return std::max<qint64>(0, kBudgetMs - (Platform::current().tickMs() - startTick));
}

void TNumberTask::SetState(TTaskState next) {
    if (state == next)
        return;
    state = next;
    Q_EMIT StateChanged(state);
}

void TNumberTask::SetSendState(TSendState next) {
    sendState = next;
    Q_EMIT SendStateChanged(next); // also again: each check counts
}

void TNumberTask::Start() {
    // A send-only project never polls, whatever its state.
    if (task.protype == 1) {
        SetState(TTaskState::SendOnly);
        return;
    }
    if (state != TTaskState::Waiting)
        return;
    const int interval = PollIntervalMs();
    // Example: an interval of 3000 gives a first poll 1500 to 3000 ms after start.
    trmget.setInterval(interval / 2 + QRandomGenerator::global()->bounded(interval / 2 + 1));
    trmget.start();
}

void TNumberTask::Resume(qint64 elapsedMs, const QList<THistorySms>& sms) {
    // Moves the start back by elapsedMs, so 120000 ms elapsed leaves 180000 ms. A negative value
    // counts as 0.
    startTick = Platform::current().tickMs() - std::max<qint64>(0, elapsedMs);
    received += sms;
}

template <typename T>
TServiceClient::TDoneFn<T> TNumberTask::Answer(void (TNumberTask::*handler)(const TServiceResult<T>&)) {
    return [this, handler](const TServiceResult<T>& result) {
        // The slot is freed before the handler runs, so the handler or the queued SMS can send a
        // new request.
        call = TServiceCall();
        if (Ended())
            return; // its last answer acts on nothing
        if (!result.Ok()) {
            lastFailure = result.Failure();
            Q_EMIT RequestFailed(result.Failure());
        }
        (this->*handler)(result);
        if (sendWaiting && !call.Pending())
            SubmitSms();
    };
}

void TNumberTask::PollNow() {
    if (Ended())
        return;
    // A click counts and is shown even while another request takes the slot and no poll goes out.
    ++polls;
    Q_EMIT PollSent(polls);
    if (call.Pending())
        return;
    call = client.Poll(task.pid, task.mobile, Answer<std::optional<QString>>(&TNumberTask::PollAnswer));
}

void TNumberTask::trmgetTimer() {
    trmget.stop();
    // The budget is checked before each poll, so no poll leaves after the five minutes.
    if (Platform::current().tickMs() - startTick >= kBudgetMs) {
        SetState(TTaskState::TimedOut);
        return;
    }
    PollNow();
    // Re-armed for a request that never ends; the answer sets the interval again.
    trmget.setInterval(Timing().rearmMs);
    trmget.start();
}

void TNumberTask::PollAnswer(const TServiceResult<std::optional<QString>>& result) {
    // Back to the poll interval, after the rearm interval set when the poll went out.
    trmget.stop();
    trmget.setInterval(PollIntervalMs());
    if (!result.Ok() || !result.Value()) {
        // A failed or empty poll goes on only while waiting. A task already timed out or received
        // stays stopped.
        if (state == TTaskState::Waiting)
            trmget.start();
        return;
    }
    const QString& sms = *result.Value();
    // Only the first SMS signals a charge. Those restored by Resume count, so a resumed task with
    // SMS is not charged again.
    const bool first = received.isEmpty();
    THistorySms one;
    one.atMs = Platform::current().wallClockMs();
    one.text = sms;
    bool hasLetters = false;
    if (settings && settings->AutoGetCode)
        one.code = settings->ShownCode(sms, &hasLetters);
    received.append(one);
    if (first)
        Q_EMIT Charged();
    Q_EMIT SmsArrived(sms, one.code, hasLetters);
    if (state != TTaskState::Waiting)
        return; // its end was said when the time ran out
    // A locked task keeps polling for more SMS until its time runs out.
    if (task.lock)
        trmget.start();
    else
        SetState(TTaskState::Received);
}

void TNumberTask::Send(const QString& to, const QString& content) {
    // Each click starts the count of checks again.
    sendChecks = 0;
    if (Ended())
        return;
    if (sendState != TSendState::None) { // sent: its delivery is checked at once
        tmrsend.stop();
        tmrsend.start();
        CheckDelivery();
        return;
    }
    recipient = to;
    text = content;
    SubmitSms();
}

void TNumberTask::SubmitSms() {
    // sendWaiting is set from the slot every time, so it turns false once the SMS has been handed
    // over.
    sendWaiting = call.Pending();
    // A code poll holds the only slot: the SMS goes out when it ends, and only then are deliveries checked.
    if (sendWaiting) {
        SetSendState(TSendState::Queued);
        return;
    }
    call = client.SendSms(task.pid, task.mobile, recipient, text, Answer<TDone>(&TNumberTask::SendAnswer));
    // Delivery checks begin one interval after the SMS is handed over.
    tmrsend.start();
    SetSendState(TSendState::Submitting);
    Q_EMIT SmsSubmitted(recipient, text);
}

void TNumberTask::CheckDelivery() {
    ++sendChecks;
    SetSendState(TSendState::Checking);
    // State and count move even when the slot is taken. The check request goes out only when the
    // slot is free.
    if (!call.Pending())
        call = client.DeliveryState(task.pid, task.mobile, Answer<TDelivery>(&TNumberTask::DeliveryAnswer));
}

void TNumberTask::tmrsendTimer() {
    tmrsend.stop();
    CheckDelivery();
    // Rearmed as in trmgetTimer. DeliveryAnswer sets the poll interval back.
    tmrsend.setInterval(Timing().rearmMs);
    tmrsend.start();
}

void TNumberTask::SendAnswer(const TServiceResult<TDone>& result) {
    if (result.Ok()) {
        // Starts the checks if they are not already running, keeping a schedule that is already
        // running.
        if (!tmrsend.isActive())
            tmrsend.start();
        SetSendState(TSendState::Submitted);
        return;
    }
    tmrsend.stop();
    SetSendState(TSendState::SubmitFailed);
}

void TNumberTask::DeliveryAnswer(const TServiceResult<TDelivery>& result) {
    tmrsend.setInterval(PollIntervalMs()); // restarts a running timer
    // A failed check counts as not yet delivered, so checking goes on.
    const TDelivery delivery = result.Ok() ? result.Value() : TDelivery::Pending;
    if (delivery == TDelivery::Delivered) {
        tmrsend.stop();
        SetSendState(TSendState::Delivered);
        Q_EMIT Charged();
        return;
    }
    if (delivery == TDelivery::Failed) {
        tmrsend.stop();
        SetSendState(TSendState::Failed);
    } else if (!tmrsend.isActive()) {
        tmrsend.start();
    }
}

void TNumberTask::End(TTaskState how) {
    if (Ended())
        return;
    trmget.stop();
    tmrsend.stop();
    // Gives up the request that is out. Its answer would in any case find the task ended.
    call.Cancel();
    // An SMS waiting for the slot is dropped with the task.
    sendWaiting = false;
    SetState(how);
}

void TNumberTask::Release() {
    if (Ended())
        return;
    // Ends first, so a poll still out is given up before the release request goes out.
    End(TTaskState::Released);
    endCall = client.Release(task.mobile, [this](const TServiceResult<TDone>& result) {
        endCall = TServiceCall();
        Q_EMIT ReleaseDone(result);
    });
}

void TNumberTask::Blacklist() {
    if (Ended())
        return;
    End(TTaskState::Blacklisted);
    // The number is trimmed for the blacklist request only. Release uses it as it stands.
    endCall = client.Blacklist(task.pid, task.mobile.trimmed(), [this](const TServiceResult<int>& result) {
        endCall = TServiceCall();
        Q_EMIT BlacklistDone(result);
    });
}
