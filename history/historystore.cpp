/*
 * Keeps the task history in an SQLite file in WAL mode, with one writer connection and one
 * read-only connection. The constructor prepares the file and schema, then starts a writer thread.
 * Each record method queues a closure, and WriterLoop runs a gathered batch of them in a single
 * transaction. Reads call Flush first, so they see every write queued before them. The first write
 * failure sets failed, drops pending writes and emits WriteFailed once; from then on Queue and
 * Reader do nothing.
 */
#include "historystore.h"

#include "sqlitestatement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// sms and sends refer to a task by its key string, with no foreign key. An outcome of 0 is Open.
// tasks_open serves the account, outcome and started conditions of the open-task queries.
const char* const kSchema = R"(
CREATE TABLE IF NOT EXISTS tasks(key TEXT PRIMARY KEY, account TEXT NOT NULL, pid TEXT, project TEXT,
    protype INTEGER, mobile TEXT, carrier INTEGER, lock INTEGER, recv TEXT, started INTEGER NOT NULL,
    ended INTEGER, outcome INTEGER NOT NULL DEFAULT 0, source INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS tasks_started ON tasks(started);
CREATE INDEX IF NOT EXISTS tasks_open ON tasks(account, outcome, started);
CREATE TABLE IF NOT EXISTS sms(id INTEGER PRIMARY KEY, task TEXT NOT NULL, at INTEGER NOT NULL, text TEXT,
    code TEXT);
CREATE INDEX IF NOT EXISTS sms_task ON sms(task);
CREATE TABLE IF NOT EXISTS sends(id INTEGER PRIMARY KEY, task TEXT NOT NULL, at INTEGER NOT NULL,
    recipient TEXT, text TEXT, state TEXT);
CREATE INDEX IF NOT EXISTS sends_task ON sends(task);
)";

bool isCorrupt(int rc) {
    // Extended result codes keep the primary code in the low byte, so extended forms of
    // SQLITE_CORRUPT also count as corrupt here.
    rc &= 0xff;
    return rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT;
}

int exec(sqlite3* db, const char* sql) {
    return Sqlite().exec(db, sql, nullptr, nullptr, nullptr);
}

// A LIKE pattern that finds text as it is: its own % and _ are not wildcards.
QString containsPattern(const QString& text) {
    QString escaped = text;
    // The backslash is escaped first so that the escapes added for % and _ are not doubled.
    // Example: "50%_off" becomes "%50\%\_off%". This matches ESCAPE '\' in Search.
    escaped.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'%', QStringLiteral("\\%"))
        .replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

} // namespace

THistoryStore::THistoryStore(const QString& path, QObject* parent) : QObject(parent), path(path) {
    // When OpenFile fails, no writer thread starts and Queue drops every write.
    OpenFile();
    if (!failed)
        writer = std::thread([this] { WriterLoop(); });
}

THistoryStore::~THistoryStore() {
    {
        std::lock_guard<std::mutex> guard(lock);
        // stopping is set under the lock so the writer's wait sees it. The writer breaks only when
        // pending is empty, so writes already queued are still committed before join returns.
        stopping = true;
    }
    wake.notify_all();
    if (writer.joinable())
        writer.join();
    // Both connections are closed only after the writer has joined, so no batch can still be using
    // db.
    Sqlite().close(reader);
    Sqlite().close(db);
}

void THistoryStore::OpenFile() {
    // Made by us with owner-only rights before SQLite sees it; the -wal and -shm files take the same mode. Links
    // are never followed: through one, the client would change a file outside its folder.
    const QByteArray native = QFile::encodeName(path);
    for (const char* suffix : {"-wal", "-shm"}) {
        if (QFileInfo(path + QLatin1String(suffix)).isSymLink())
            QFile::remove(path + QLatin1String(suffix)); // the link only: nothing of ours is in it
    }
    // O_NOFOLLOW makes open fail with ELOOP when path is a symlink. The link is then moved aside
    // and a regular file is created in its place.
    int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno == ELOOP) {
        MoveAside(tr("历史记录文件是一个链接，已移到 %1，重新开始记录"));
        fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    if (fd < 0) {
        failed = true;
        openingNotice = tr("历史记录已关闭：无法打开 %1").arg(path);
        return;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    int rc = SetUp();
    // A corrupt file is moved aside once and set up afresh. A second failure of any kind turns
    // history off.
    if (isCorrupt(rc)) {
        MoveAside(tr("历史记录文件已损坏，已移到 %1，重新开始记录"));
        rc = SetUp();
    }
    if (rc != SQLITE_OK) {
        failed = true;
        Sqlite().close(db);
        db = nullptr;
        openingNotice = tr("历史记录已关闭：无法使用 %1").arg(path);
    }
}

int THistoryStore::SetUp() {
    // SetUp can run twice; closing the earlier handle first keeps a single writer connection.
    Sqlite().close(db);
    db = nullptr;
    int rc = Sqlite().open_v2(QFile::encodeName(path).constData(), &db,
                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    Sqlite().busy_timeout(db, 10000); // another client on the same file holds it only for a batch
    {
        SqliteStatement wal(db, "PRAGMA journal_mode=WAL");
        rc = wal.Step();
        if (rc != SQLITE_ROW)
            return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
        if (wal.Text(0) != QLatin1String("wal"))
            return SQLITE_ERROR;
    }
    if ((rc = exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
        return rc;
    qint64 found = 0;
    if ((rc = SchemaVersion(found)) != SQLITE_OK)
        return rc;
    // A file written by a newer schema is never touched. A user_version of 0 is a new or empty
    // file and gets the schema.
    if (found > kSchemaVersion)
        return SQLITE_ERROR; // a newer client's file: left as it is
    if (found < kSchemaVersion) {
        // Read again inside the write lock: a program started at the same moment may have made it meanwhile, and
        // the version read before the lock must not stay open (its old snapshot would refuse the lock at once).
        if ((rc = exec(db, "BEGIN IMMEDIATE")) != SQLITE_OK)
            return rc;
        rc = SchemaVersion(found);
        if (rc == SQLITE_OK && found > kSchemaVersion)
            rc = SQLITE_ERROR;
        if (rc == SQLITE_OK)
            rc = exec(db, kSchema);
        if (rc == SQLITE_OK)
            rc = exec(db, "PRAGMA user_version=1");
        if (rc == SQLITE_OK)
            rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK) {
            // Rolling back undoes any part of the schema already made, so a later start begins
            // from the same state.
            exec(db, "ROLLBACK");
            return rc;
        }
    }
    // This also runs for a file created just now. kSchema already has the source column, so the
    // probe succeeds and nothing changes.
    return AddSourceColumn();
}

int THistoryStore::SchemaVersion(qint64& version) {
    SqliteStatement query(db, "PRAGMA user_version");
    if (query.Step() != SQLITE_ROW)
        return Sqlite().errcode(db);
    version = query.Integer(0);
    return SQLITE_OK;
}

int THistoryStore::AddSourceColumn() {
    // Who took the number: a column with a default rather than a new schema version, so that clients that know
    // nothing of it keep reading and writing the file (their rows are the windows' own).
    if (SqliteStatement probe(db, "SELECT source FROM tasks LIMIT 0"); probe.Prepared())
        return SQLITE_OK;
    int rc = exec(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK)
        return rc;
    // The probe is repeated under the write lock. If the column now exists, the empty transaction
    // is committed.
    if (SqliteStatement probe(db, "SELECT source FROM tasks LIMIT 0"); probe.Prepared())
        return exec(db, "COMMIT"); // another process added it meanwhile
    rc = exec(db, "ALTER TABLE tasks ADD COLUMN source INTEGER NOT NULL DEFAULT 0");
    if (rc == SQLITE_OK)
        return exec(db, "COMMIT");
    exec(db, "ROLLBACK");
    return rc;
}

void THistoryStore::MoveAside(const QString& notice) {
    // The connection is closed first so the file can be renamed.
    Sqlite().close(db);
    db = nullptr;
    // Kept for whoever wants to look into it; the client starts a new file.
    const QString aside =
        path + QStringLiteral(".corrupt-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QFile::rename(path, aside);
    QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm")); // only an index of the -wal file
    openingNotice = notice.arg(aside);
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL creates an empty file only when the name is free. If the rename failed, the old file
    // stays, and the SetUp that follows opens it again.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

void THistoryStore::Queue(Write write) {
    if (failed)
        return;
    bool first = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Only the write that makes the queue non-empty wakes the writer; later ones join the
        // batch it is gathering.
        first = pending.empty();
        pending.push_back(std::move(write));
    }
    if (first) // later ones find the writer gathering already
        wake.notify_one();
}

void THistoryStore::WriterLoop() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        wake.wait(guard, [this] { return stopping || !pending.empty(); });
        // What more comes within a moment goes into the same transaction: hundreds of polling frames cost a few
        // commits a second, not one per SMS.
        wake.wait_for(guard, std::chrono::milliseconds(kBatchMs), [this] { return stopping || flushing > 0; });
        // Pending is empty here only when stopping woke the first wait with nothing queued, so the
        // loop ends with nothing lost.
        if (pending.empty())
            break;
        std::deque<Write> batch;
        batch.swap(pending);
        // writing tells Flush that a batch is still in flight, even though pending is already
        // empty.
        writing = true;
        guard.unlock();
        // One transaction per batch: one disk sync however many frames reported meanwhile.
        int rc = failed ? SQLITE_ERROR : exec(db, "BEGIN IMMEDIATE");
        for (auto it = batch.begin(); rc == SQLITE_OK && it != batch.end(); ++it) {
            rc = (*it)(db);
            // A statement that completes may report SQLITE_DONE, which counts as success. Any
            // other code stops the rest of the batch.
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc == SQLITE_OK)
            rc = exec(db, "COMMIT");
        if (rc != SQLITE_OK && !failed) {
            exec(db, "ROLLBACK");
            // One failing statement rolls back its whole batch and turns history off for the rest
            // of the run.
            Fail();
        }
        guard.lock();
        writing = false;
        if (failed)
            pending.clear();
        drained.notify_all();
    }
}

void THistoryStore::Fail() {
    // exchange lets only the first caller emit. The queued call runs the emit in the object's own
    // thread rather than in the writer thread.
    if (failed.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT WriteFailed(); }, Qt::QueuedConnection);
}

void THistoryStore::Flush() {
    std::unique_lock<std::mutex> guard(lock);
    ++flushing;
    wake.notify_all();
    // A writer that is not joinable means none was started, so Flush returns instead of waiting
    // forever. A nonzero flushing cuts the batch wait short.
    drained.wait(guard, [this] { return (pending.empty() && !writing) || !writer.joinable(); });
    --flushing;
}

void THistoryStore::TaskStarted(const THistoryTask& task) {
    // The task is copied into the closure because the closure runs later, on the writer thread.
    Queue([task](sqlite3* db) {
        // A key that is reused replaces the earlier row and resets its outcome to 0.
        SqliteStatement insert(db, "INSERT OR REPLACE INTO tasks(key, account, pid, project, protype, mobile, "
                                   "carrier, lock, recv, started, outcome, source) VALUES(?,?,?,?,?,?,?,?,?,?,0,?)");
        insert.Bind(1, task.key);
        insert.Bind(2, task.account);
        insert.Bind(3, task.pid);
        insert.Bind(4, task.project);
        insert.Bind(5, qint64(task.protype));
        insert.Bind(6, task.mobile);
        insert.Bind(7, qint64(task.carrier));
        insert.Bind(8, qint64(task.lock ? 1 : 0));
        insert.Bind(9, task.recvMobiles);
        insert.Bind(10, task.startedMs);
        insert.Bind(11, qint64(task.source));
        return insert.Run();
    });
}

void THistoryStore::SmsReceived(const QString& key, const THistorySms& sms) {
    Queue([key, sms](sqlite3* db) {
        SqliteStatement insert(db, "INSERT INTO sms(task, at, text, code) VALUES(?,?,?,?)");
        insert.Bind(1, key);
        insert.Bind(2, sms.atMs);
        insert.Bind(3, sms.text);
        insert.Bind(4, sms.code);
        return insert.Run();
    });
}

// Examples: CodeReceived then Released ends as Released. Released then Blacklisted stays Released.
// Removed after CodeReceived changes nothing, because only an open task accepts it.
void THistoryStore::TaskEnded(const QString& key, TTaskOutcome outcome, qint64 atMs) {
    // Released and blacklisted are what the user did with the number last: they follow a code received or a
    // budget run out, but not one another, nor a removal.
    const bool userAction = outcome == TTaskOutcome::Released || outcome == TTaskOutcome::Blacklisted;
    Queue([key, outcome, atMs, userAction](sqlite3* db) {
        SqliteStatement update(db, "UPDATE tasks SET outcome = ?1, ended = ?2 WHERE key = ?3 AND (outcome = 0 OR "
                                   "(?4 AND outcome IN (?5, ?6, ?7)))");
        update.Bind(1, qint64(outcome));
        update.Bind(2, atMs);
        update.Bind(3, key);
        update.Bind(4, qint64(userAction ? 1 : 0));
        update.Bind(5, qint64(TTaskOutcome::CodeReceived));
        update.Bind(6, qint64(TTaskOutcome::BudgetOver));
        update.Bind(7, qint64(TTaskOutcome::SmsSent));
        return update.Run();
    });
}

void THistoryStore::ExpireOpenTasks(const QString& account, qint64 nowMs, qint64 budgetMs) {
    Queue([account, nowMs, budgetMs](sqlite3* db) {
        // ended is set to the moment the budget ran out, not to now. Example: with a budget of
        // 300000 and now at 1000000, tasks started at or before 700000 expire, each with ended =
        // started + 300000.
        SqliteStatement update(db, "UPDATE tasks SET outcome = ?1, ended = started + ?2 WHERE account = ?3 "
                                   "AND outcome = 0 AND started <= ?4 - ?2");
        update.Bind(1, qint64(TTaskOutcome::BudgetOver));
        update.Bind(2, budgetMs);
        update.Bind(3, account);
        update.Bind(4, nowMs);
        return update.Run();
    });
}

void THistoryStore::EndOpenTasks(const QString& account, TTaskOutcome outcome, qint64 atMs) {
    Queue([account, outcome, atMs](sqlite3* db) {
        // Ends every open task of the account at once with the same outcome and time.
        SqliteStatement update(db, "UPDATE tasks SET outcome = ?, ended = ? WHERE account = ? AND outcome = 0");
        update.Bind(1, qint64(outcome));
        update.Bind(2, atMs);
        update.Bind(3, account);
        return update.Run();
    });
}

void THistoryStore::SendSubmitted(const QString& key, const QString& recipient, const QString& text, qint64 atMs) {
    Queue([key, recipient, text, atMs](sqlite3* db) {
        // An empty state means no answer has come yet; SendStateText shows it as "发送中".
        SqliteStatement insert(db, "INSERT INTO sends(task, at, recipient, text, state) VALUES(?,?,?,?,'')");
        insert.Bind(1, key);
        insert.Bind(2, atMs);
        insert.Bind(3, recipient);
        insert.Bind(4, text);
        return insert.Run();
    });
}

void THistoryStore::SendState(const QString& key, const QString& state) {
    Queue([key, state](sqlite3* db) {
        // Only the latest send of the task is updated; earlier sends keep their states.
        SqliteStatement update(db, "UPDATE sends SET state = ? WHERE id = (SELECT MAX(id) FROM sends WHERE task = ?)");
        update.Bind(1, state);
        update.Bind(2, key);
        return update.Run();
    });
}

sqlite3* THistoryStore::Reader() {
    if (failed)
        return nullptr;
    // The read-only connection opens on first use. open_v2 can leave a handle even when it fails,
    // so that handle is closed before reader is reset.
    if (!reader && Sqlite().open_v2(QFile::encodeName(path).constData(), &reader,
                                    SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) != SQLITE_OK) {
        Sqlite().close(reader);
        reader = nullptr;
    }
    if (reader)
        Sqlite().busy_timeout(reader, 10000);
    // Flushing before reading puts every write queued so far into the file. The caller blocks
    // until the writer has committed them.
    Flush();
    return reader;
}

QList<THistoryRow> THistoryStore::Search(const THistoryFilter& filter) {
    QList<THistoryRow> rows;
    sqlite3* db = Reader();
    if (!db)
        return rows;
    // Received SMS and sent ones of the same tasks, in one order; a task without either shows once, bare.
    SqliteStatement query(db, R"(
SELECT t.account, t.project, t.mobile, t.started, s.at AS at, s.text, s.code, t.outcome, 0, '', '', t.source
FROM tasks t LEFT JOIN sms s ON s.task = t.key
WHERE t.started >= ?1 AND (?2 = 0 OR t.started < ?2) AND (?3 = '' OR t.account = ?3)
  AND (?4 = '' OR t.project LIKE ?4 ESCAPE '\' OR t.mobile LIKE ?4 ESCAPE '\' OR s.code LIKE ?4 ESCAPE '\'
       OR s.text LIKE ?4 ESCAPE '\')
  AND (s.id IS NOT NULL OR NOT EXISTS (SELECT 1 FROM sends d WHERE d.task = t.key))
UNION ALL
SELECT t.account, t.project, t.mobile, t.started, d.at, d.text, '', t.outcome, 1, d.recipient, d.state, t.source
FROM tasks t JOIN sends d ON d.task = t.key
WHERE t.started >= ?1 AND (?2 = 0 OR t.started < ?2) AND (?3 = '' OR t.account = ?3)
  AND (?4 = '' OR t.project LIKE ?4 ESCAPE '\' OR t.mobile LIKE ?4 ESCAPE '\' OR d.recipient LIKE ?4 ESCAPE '\'
       OR d.text LIKE ?4 ESCAPE '\')
ORDER BY 4 DESC, at DESC LIMIT ?5)");
    // A toMs of 0 means no upper bound, an empty account means all accounts, and an empty pattern
    // means no text filter. The first SELECT gives one row per received SMS, or one bare row for a
    // task with neither SMS nor sends. Rows are sorted by started, then by at. A limit of -1 means
    // no limit to SQLite.
    query.Bind(1, filter.fromMs);
    query.Bind(2, filter.toMs);
    query.Bind(3, filter.account);
    query.Bind(4, filter.text.isEmpty() ? QString(QLatin1String("")) : containsPattern(filter.text));
    query.Bind(5, qint64(filter.limit));
    while (query.Step() == SQLITE_ROW) {
        THistoryRow row;
        row.account = query.Text(0);
        row.project = query.Text(1);
        row.mobile = query.Text(2);
        row.startedMs = query.Integer(3);
        row.smsMs = query.Integer(4);
        row.text = query.Text(5);
        row.code = query.Text(6);
        row.outcome = static_cast<TTaskOutcome>(query.Integer(7));
        row.sent = query.Integer(8) != 0;
        row.recipient = query.Text(9);
        row.sendState = query.Text(10);
        row.source = static_cast<TTaskSource>(query.Integer(11));
        rows.append(row);
    }
    return rows;
}

QStringList THistoryStore::Accounts() {
    QStringList accounts;
    sqlite3* db = Reader();
    if (!db)
        return accounts;
    SqliteStatement query(db, "SELECT DISTINCT account FROM tasks ORDER BY account");
    while (query.Step() == SQLITE_ROW)
        accounts.append(query.Text(0));
    return accounts;
}

namespace {

// The columns TaskOfRow reads, first in a query of the tasks table.
#define KELO_TASK_COLUMNS "key, pid, project, protype, mobile, carrier, lock, recv, started, source"
// This must equal the number of columns in KELO_TASK_COLUMNS. LatestTask reads the outcome at this
// index.
constexpr int kTaskColumns = 10;

// One task of the account, from a row that begins with KELO_TASK_COLUMNS.
THistoryTask TaskOfRow(SqliteStatement& row, const QString& account) {
    THistoryTask task;
    task.key = row.Text(0);
    task.account = account;
    task.pid = row.Text(1);
    task.project = row.Text(2);
    task.protype = static_cast<int>(row.Integer(3));
    task.mobile = row.Text(4);
    task.carrier = static_cast<int>(row.Integer(5));
    task.lock = row.Integer(6) != 0;
    task.recvMobiles = row.Text(7);
    task.startedMs = row.Integer(8);
    task.source = static_cast<TTaskSource>(row.Integer(9));
    return task;
}

QList<THistorySms> SmsOfTask(sqlite3* db, const QString& key) {
    QList<THistorySms> received;
    SqliteStatement sms(db, "SELECT at, text, code FROM sms WHERE task = ? ORDER BY id");
    sms.Bind(1, key);
    while (sms.Step() == SQLITE_ROW)
        received.append({sms.Integer(0), sms.Text(1), sms.Text(2)});
    return received;
}

} // namespace

QList<TOpenTask> THistoryStore::OpenTasks(const QString& account, qint64 sinceMs) {
    QList<TOpenTask> open;
    sqlite3* db = Reader();
    if (!db)
        return open;
    SqliteStatement tasks(db, "SELECT " KELO_TASK_COLUMNS " FROM tasks "
                              "WHERE account = ? AND outcome = 0 AND started >= ? AND source = 0 ORDER BY started");
    tasks.Bind(1, account);
    tasks.Bind(2, sinceMs);
    while (tasks.Step() == SQLITE_ROW)
        open.append({TaskOfRow(tasks, account), {}});
    // SMS are read after all tasks are collected, each task's in id order, which is the order they
    // were received.
    for (TOpenTask& t : open)
        t.sms = SmsOfTask(db, t.task.key);
    return open;
}

std::optional<TOpenTask> THistoryStore::LatestTask(const QString& account, const QString& mobile,
                                                   TTaskOutcome* outcome) {
    sqlite3* db = Reader();
    if (!db)
        return std::nullopt;
    // Returns the most recent task of that number whatever its outcome. The extra outcome column
    // comes right after the task columns.
    SqliteStatement query(db, "SELECT " KELO_TASK_COLUMNS ", outcome "
                              "FROM tasks WHERE account = ? AND mobile = ? ORDER BY started DESC LIMIT 1");
    query.Bind(1, account);
    query.Bind(2, mobile);
    if (query.Step() != SQLITE_ROW)
        return std::nullopt;
    if (outcome)
        *outcome = static_cast<TTaskOutcome>(query.Integer(kTaskColumns));
    const THistoryTask task = TaskOfRow(query, account);
    return TOpenTask{task, SmsOfTask(db, task.key)};
}
