/*
 * Wraps one SQLite connection: opens the file with owner-only modes, WAL and foreign keys, keeps
 * prepared statements cached by the address of their SQL text, and turns every failure into a
 * DatabaseError whose message names the file and the system's error. Query borrows a cached
 * statement and resets it when it goes out of scope, so the same statement serves the next call.
 * Transaction takes the connection's recursive lock and an immediate write transaction and rolls
 * back unless committed.
 */
#include "database.h"

#include <sqlite3.h>

#include <QFile>
#include <QString>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kBusyTimeoutMs = 10000;

// contains_ci(text, part): SQLite's own LIKE and lower() fold ASCII only; names here are mostly Chinese with
// Latin letters mixed in, and LIKE would also treat % and _ in a user's keyword as wildcards.
void containsIgnoringCase(sqlite3_context* context, int, sqlite3_value** values) {
    // A NULL argument has no text and zero bytes, so it is read as an empty string, which
    // QString::contains finds in any text.
    const auto textOf = [](sqlite3_value* value) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    };
    sqlite3_result_int(context, textOf(values[0]).contains(textOf(values[1]), Qt::CaseInsensitive) ? 1 : 0);
}

} // namespace

Query::Query(Database& db, sqlite3_stmt* stmt) : db_(&db), stmt_(stmt) {}

// The moved-from query loses its statement so its destructor does not reset the one still in use.
Query::Query(Query&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    other.stmt_ = nullptr;
}

Query::~Query() {
    if (stmt_) {
        // Reset and cleared so the next query of the same SQL starts from the first row with no
        // parameters left bound.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

Query& Query::bind(int index, qint64 value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK)
        db_->fail("bind");
    return *this;
}

Query& Query::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is freed when this function returns.
    if (sqlite3_bind_text(stmt_, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        db_->fail("bind");
    return *this;
}

Query& Query::bindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK)
        db_->fail("bind");
    return *this;
}

bool Query::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // fail always throws, so no value needs to be returned here.
    db_->fail("step");
}

void Query::run() {
    while (next()) {
    }
}

qint64 Query::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString Query::text(int column) const {
    // A NULL column has no text and zero bytes, giving an empty string.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

bool Query::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Database::Database(const QString& path) : path_(path.toStdString()) {
    const QByteArray name = QFile::encodeName(path);
    // The file holds password hashes and token digests: only its owner reads it. SQLite gives its journal and
    // WAL files the mode of the database file.
    const int created = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (created >= 0)
        ::close(created);
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFile::exists(file))
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // NOMUTEX leaves the connection itself unlocked: Transaction's mutex is what keeps threads
    // apart.
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // A null handle after a failed open means SQLite could not even allocate one; otherwise
        // the handle must still be closed.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DatabaseError("cannot open the database " + path.toStdString() + ": " + message);
    }
    // Waits up to 10 seconds for a lock held by another process before a statement fails as busy.
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 1);
    try {
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=NORMAL");
        execute("PRAGMA foreign_keys=ON");
    } catch (const DatabaseError&) {
        sqlite3_close(db_); // no destructor runs for a constructor that throws
        db_ = nullptr;
        throw;
    }
    sqlite3_create_function_v2(db_, "contains_ci", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, containsIgnoringCase,
                               nullptr, nullptr, nullptr);
}

Database::~Database() {
    for (auto& [sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Keyed by pointer: the same literal reuses one statement, while equal text at another address is
// prepared again under its own entry.
Query Database::query(const char* sql) {
    auto found = cache_.find(sql);
    if (found == cache_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            fail("prepare");
        found = cache_.emplace(sql, stmt).first;
    }
    return Query(*this, found->second);
}

void Database::execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DatabaseError(describe(message));
    }
}

qint64 Database::lastInsertId() const {
    return sqlite3_last_insert_rowid(db_);
}

void Database::fail(const char* what) const {
    throw DatabaseError(describe(std::string(what) + ": " + sqlite3_errmsg(db_)));
}

std::string Database::describe(const std::string& message) const {
    // "disk I/O error" alone says neither which file nor why (a full disk, a file size limit, ...).
    const int cause = sqlite3_system_errno(db_);
    // For example "database /data/x.db: step: disk I/O error (No space left on device)"; with no
    // system error the bracket is left out.
    return "database " + path_ + ": " + message + (cause ? " (" + std::string(std::strerror(cause)) + ')' : "");
}

// The lock is taken in the member initializers, before BEGIN runs, so no other thread's statements
// come in between.
Transaction::Transaction(Database& db) : db_(db), lock_(db.mutex_) {
    db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Also true when commit threw, so a failed COMMIT is rolled back here.
    if (open_) {
        try {
            db_.execute("ROLLBACK");
        } catch (const DatabaseError&) {
            // The connection already rolled back on its own (for example after SQLITE_FULL).
        }
    }
}

void Transaction::commit() {
    db_.execute("COMMIT");
    // Cleared only after COMMIT succeeded.
    open_ = false;
}
