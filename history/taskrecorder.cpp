#include "taskrecorder.h"

#include "historystore.h"
#include "numbertask.h"
#include "platform.h"

namespace {

// The history's word for an end of a send; empty for a state on the way.
QString SendStateWord(TSendState state) {
    switch (state) {
    case TSendState::Delivered:
        return kSendDelivered;
    case TSendState::Failed:
        return kSendFailed;
    case TSendState::SubmitFailed:
        return kSendRejected;
    case TSendState::None:
    case TSendState::Queued:
    case TSendState::Submitting:
    case TSendState::Submitted:
    case TSendState::Checking:
        break;
    }
    return QString();
}

} // namespace

TTaskRecorder::TTaskRecorder(THistoryStore* store, QObject* parent) : QObject(parent), store(store) {}

void TTaskRecorder::Start(TNumberTask* task) {
    THistoryTask record = task->Task();
    record.startedMs = Platform::current().wallClockMs();
    store->TaskStarted(record);
    Follow(task);
}

void TTaskRecorder::Follow(TNumberTask* task) {
    connect(task, &TNumberTask::StateChanged, this, [this, task](TTaskState state) {
        // Its own ends; those the user or the program chose the page records with the end it knows.
        if (state == TTaskState::Received)
            End(task->Key(), TTaskOutcome::CodeReceived);
        else if (state == TTaskState::TimedOut)
            End(task->Key(), TTaskOutcome::BudgetOver);
    });
    connect(task, &TNumberTask::SmsArrived, this, [this, task](const QString& sms, const QString& code) {
        store->SmsReceived(task->Key(), {Platform::current().wallClockMs(), sms, code});
    });
    connect(task, &TNumberTask::SmsSubmitted, this, [this, task](const QString& recipient, const QString& text) {
        store->SendSubmitted(task->Key(), recipient, text, Platform::current().wallClockMs());
    });
    connect(task, &TNumberTask::SendStateChanged, this, [this, task](TSendState state) {
        const QString word = SendStateWord(state);
        if (word.isEmpty())
            return; // not an end
        store->SendState(task->Key(), word);
        // A number taken only to send from has done its work once the SMS is delivered.
        if (task->Task().protype == 1 && state == TSendState::Delivered)
            End(task->Key(), TTaskOutcome::SmsSent);
    });
}

void TTaskRecorder::End(const QString& key, TTaskOutcome outcome) {
    store->TaskEnded(key, outcome, Platform::current().wallClockMs());
}

QList<TOpenTask> TTaskRecorder::OfferRestore(const QString& account,
                                             const std::function<bool(qsizetype count)>& accept) {
    if (!store->Available())
        return {};
    const qint64 now = Platform::current().wallClockMs();
    store->ExpireOpenTasks(account, now, TNumberTask::kBudgetMs);
    const QList<TOpenTask> open = store->OpenTasks(account, now - TNumberTask::kBudgetMs + 1);
    if (open.isEmpty() || accept(open.size()))
        return open;
    for (const TOpenTask& task : open) // not offered again
        store->TaskEnded(task.task.key, TTaskOutcome::Removed, now);
    return {};
}
