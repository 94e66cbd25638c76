#pragma once

#include "historyrecords.h"

#include <QList>
#include <QObject>

#include <functional>

class THistoryStore;
class Tframemob;
class Tfrmcode;

// Keeps each task's life in the history: its start, every SMS received and sent from it and how it ended, by
// following its frame's signals; and offers at sign-in the tasks a previous run left open.
class TTaskRecorder final : public QObject {
    Q_OBJECT
public:
    explicit TTaskRecorder(THistoryStore* store, QObject* parent = nullptr);

    // Records every task of the page from now on.
    void Attach(Tfrmcode* page);

    // A new task, recorded as started now and followed.
    void Start(Tframemob* frame, THistoryTask task);
    // A task brought back under its key: followed from here.
    void Follow(Tframemob* frame);
    // The end of the task of key (THistoryStore::TaskEnded says which end counts).
    void End(const QString& key, TTaskOutcome outcome);

    // The tasks of account a previous run left open that still have time, when accept(their number) agrees;
    // otherwise they are closed and not offered again. Tasks whose time ran out are closed first.
    QList<TOpenTask> OfferRestore(const QString& account, const std::function<bool(qsizetype count)>& accept);

private:
    THistoryStore* store;
};
