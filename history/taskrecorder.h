#pragma once

#include "historyrecords.h"

#include <QList>
#include <QObject>

#include <functional>

class THistoryStore;
class TNumberTask;

// Keeps each task's life in the history: its start, every SMS received and sent from it and how it ended, by
// following the number task's signals; and offers at sign-in the tasks a previous run left open.
class TTaskRecorder final : public QObject {
    Q_OBJECT
public:
    explicit TTaskRecorder(THistoryStore* store, QObject* parent = nullptr);

    // A new task, recorded as started now and followed.
    void Start(TNumberTask* task);
    // A task brought back under its key: followed from here.
    void Follow(TNumberTask* task);
    // The end of the task of key (THistoryStore::TaskEnded says which end counts).
    void End(const QString& key, TTaskOutcome outcome);

    // The tasks of account a previous run left open that still have time, when accept(their number) agrees;
    // otherwise they are closed and not offered again. Tasks whose time ran out are closed first.
    QList<TOpenTask> OfferRestore(const QString& account, const std::function<bool(qsizetype count)>& accept);

private:
    THistoryStore* store;
};
