#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database;

// One prepared statement of the connection's cache, reset when the query goes out of scope.
// Parameters are numbered from 1, columns from 0.
class Query {
public:
    Query(Database& db, sqlite3_stmt* stmt);
    Query(Query&& other) noexcept;
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    ~Query();

    Query& bind(int index, qint64 value);
    Query& bind(int index, int value) { return bind(index, static_cast<qint64>(value)); }
    Query& bind(int index, bool value) { return bind(index, static_cast<qint64>(value ? 1 : 0)); }
    Query& bind(int index, const QString& value);
    Query& bind(int index, const char* value) { return bind(index, QString::fromUtf8(value)); }
    Query& bindNull(int index);

    template <typename... Args> Query& with(const Args&... args) {
        int index = 0;
        (bind(++index, args), ...);
        return *this;
    }

    // Steps once; true while a row is there.
    bool next();
    // Runs a statement that returns no rows.
    void run();

    qint64 integer(int column) const;
    QString text(int column) const;
    bool isNull(int column) const;

private:
    Database* db_;
    sqlite3_stmt* stmt_;
};

// A SQLite connection shared by the threads of one process. Every use happens inside a Transaction, which
// holds the connection's lock, so statements of two requests never interleave.
class Database {
public:
    // Opens or creates the file, WAL journal, a busy timeout so another process (the `sms` command) can write
    // at the same time, foreign keys on.
    explicit Database(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // sql must be a string literal: the statement cache is keyed by its address.
    Query query(const char* sql);
    void execute(const char* sql);
    qint64 lastInsertId() const;
    [[noreturn]] void fail(const char* what) const;

private:
    friend class Transaction;
    // The message with the file's path and the system's reason of the last failure.
    std::string describe(const std::string& message) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    std::recursive_mutex mutex_;
    std::map<const char*, sqlite3_stmt*> cache_;
};

// Holds the connection for one unit of work: BEGIN IMMEDIATE, so a writer never upgrades from a read lock
// and deadlocks against the other process. Rolled back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    std::unique_lock<std::recursive_mutex> lock_;
    bool open_ = true;
};
