#pragma once

#include "historyrecords.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct sqlite3;

// history.db: every number obtained, its SMS and codes, how its task ended, the SMS sent from it, and the tasks
// still open. Writes are queued and go into the file in batches on a thread of its own, so polling never waits
// for the disk. The file never stops the client: when it cannot be opened or written the store turns itself off
// (Available() false) and drops what it is given.
class THistoryStore final : public QObject {
    Q_OBJECT
public:
    explicit THistoryStore(const QString& path, QObject* parent = nullptr);
    ~THistoryStore() override; // what is queued is written first

    static constexpr int kSchemaVersion = 1;
    // A write waits at most this long for others to share its transaction.
    static constexpr int kBatchMs = 250;

    bool Available() const { return !failed; }
    // What the user should learn about the file from the opening (a corrupt file moved aside, the history off);
    // empty when there is nothing to say.
    QString OpeningNotice() const { return openingNotice; }

    void TaskStarted(const THistoryTask& task);
    void SmsReceived(const QString& key, const THistorySms& sms);
    // The first end of a task counts, but a release or blacklisting after a code, a send or the end of its budget
    // is its last state; other later ends change nothing.
    void TaskEnded(const QString& key, TTaskOutcome outcome, qint64 atMs);
    // Ends as BudgetOver the open tasks of account whose budget had run out by nowMs.
    void ExpireOpenTasks(const QString& account, qint64 nowMs, qint64 budgetMs);
    void SendSubmitted(const QString& key, const QString& recipient, const QString& text, qint64 atMs);
    // The state of the latest SMS sent from the task.
    void SendState(const QString& key, const QString& state);

    // Waits until everything queued is in the file.
    void Flush();

    QList<THistoryRow> Search(const THistoryFilter& filter);
    QStringList Accounts();
    // The open tasks of account started at or after sinceMs, oldest first, with their SMS; those of the windows only
    // (a command-line run may still be polling its own).
    QList<TOpenTask> OpenTasks(const QString& account, qint64 sinceMs);

    // The latest task of mobile for account, whoever took it, with its SMS and (into outcome) how it ended; none
    // when the number was never taken there.
    std::optional<TOpenTask> LatestTask(const QString& account, const QString& mobile, TTaskOutcome* outcome);
    // Ends every open task of account as outcome (a release of all its numbers).
    void EndOpenTasks(const QString& account, TTaskOutcome outcome, qint64 atMs);

Q_SIGNALS:
    // Writing failed: the history is off from now on. Emitted once, on the store's own thread.
    void WriteFailed();

private:
    using Write = std::function<int(sqlite3*)>; // an SQLite result code
    void Queue(Write write);
    void OpenFile();
    int SetUp();                        // an SQLite result code
    int SchemaVersion(qint64& version); // an SQLite result code
    int AddSourceColumn();
    sqlite3* Reader(); // the connection of the reads, once what is queued is written
    // Moves the file (and its -wal) aside and starts an empty one; notice says so, with %1 for where it went.
    void MoveAside(const QString& notice);
    void WriterLoop();
    void Fail();

    QString path;
    QString openingNotice;
    sqlite3* db = nullptr;     // the writer thread's
    sqlite3* reader = nullptr; // the owner thread's
    std::atomic<bool> failed{false};
    std::mutex lock;
    std::condition_variable wake;    // the writer: work or the end
    std::condition_variable drained; // Flush: the queue is empty and nothing is being written
    std::deque<Write> pending;
    bool writing = false;
    bool stopping = false;
    int flushing = 0; // callers waiting in Flush: the writer does not wait for more
    std::thread writer;
};
