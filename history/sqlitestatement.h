#pragma once

#include <QString>

#include "sqlitelibrary.h"

// One prepared statement: values are bound, never pasted into the SQL text.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Prepared() const { return stmt != nullptr; }
    int PrepareResult() const { return prepared; }
    void Bind(int index, const QString& value);
    void Bind(int index, qint64 value);
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step();
    // Runs it to the end: SQLITE_DONE or an error.
    int Run();

    QString Text(int column) const;
    qint64 Integer(int column) const;

private:
    sqlite3_stmt* stmt = nullptr;
    int prepared = SQLITE_OK;
};
