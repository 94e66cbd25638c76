#include "taskrecorder.h"

#include "framecode.h"
#include "framemob.h"
#include "historystore.h"
#include "platform.h"

TTaskRecorder::TTaskRecorder(THistoryStore* store, QObject* parent) : QObject(parent), store(store) {}

void TTaskRecorder::Attach(Tfrmcode* page) {
    connect(page, &Tfrmcode::TaskStarted, this, &TTaskRecorder::Start);
    connect(page, &Tfrmcode::TaskRestored, this, &TTaskRecorder::Follow);
    connect(page, &Tfrmcode::TaskEnded, this, &TTaskRecorder::End);
}

void TTaskRecorder::Start(Tframemob* frame, THistoryTask task) {
    task.key = frame->historyKey;
    task.startedMs = Platform::current().wallClockMs();
    store->TaskStarted(task);
    Follow(frame);
}

void TTaskRecorder::Follow(Tframemob* frame) {
    connect(frame, &Tframemob::PollingEnded, this,
            [this, frame](TTaskOutcome outcome) { End(frame->historyKey, outcome); });
    connect(frame, &Tframemob::SmsArrived, this, [this, frame](const QString& sms, const QString& code) {
        store->SmsReceived(frame->historyKey, {Platform::current().wallClockMs(), sms, code});
    });
    connect(frame, &Tframemob::SmsSubmitted, this, [this, frame](const QString& recipient, const QString& text) {
        store->SendSubmitted(frame->historyKey, recipient, text, Platform::current().wallClockMs());
    });
    connect(frame, &Tframemob::SendFinished, this, [this, frame](const QString& state) {
        store->SendState(frame->historyKey, state);
        // A number taken only to send from has done its work once the SMS is delivered.
        if (frame->protype == 1 && state == QStringLiteral("发送成功"))
            End(frame->historyKey, TTaskOutcome::SmsSent);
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
    store->ExpireOpenTasks(account, now, Tframemob::kTaskBudgetMs);
    const QList<TOpenTask> open = store->OpenTasks(account, now - Tframemob::kTaskBudgetMs + 1);
    if (open.isEmpty() || accept(open.size()))
        return open;
    for (const TOpenTask& task : open) // not offered again
        store->TaskEnded(task.task.key, TTaskOutcome::Removed, now);
    return {};
}
