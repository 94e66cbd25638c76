/*
 * Wraps one sqlite3_stmt for the life of the object. The constructor prepares it, Step and Run
 * advance it, Text and Integer read it, and the destructor finalises it. A failed prepare leaves
 * stmt null, and every later Step returns that error.
 */
#include "sqlitestatement.h"

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    // Passing -1 lets SQLite read the SQL up to its terminating NUL.
    prepared = Sqlite().prepare_v2(db, sql, -1, &stmt, nullptr);
}

SqliteStatement::~SqliteStatement() {
    Sqlite().finalize(stmt);
}

void SqliteStatement::Bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when Bind returns.
    Sqlite().bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void SqliteStatement::Bind(int index, qint64 value) {
    Sqlite().bind_int64(stmt, index, value);
}

int SqliteStatement::Step() {
    return stmt ? Sqlite().step(stmt) : prepared;
}

int SqliteStatement::Run() {
    // Rows are stepped past and ignored until SQLite reports DONE or an error.
    int rc = Step();
    while (rc == SQLITE_ROW)
        rc = Step();
    return rc;
}

QString SqliteStatement::Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(Sqlite().column_text(stmt, column));
    // column_bytes is read after column_text, so the length matches the UTF-8 text. A NULL column
    // gives a null QString.
    return text ? QString::fromUtf8(text, Sqlite().column_bytes(stmt, column)) : QString();
}

qint64 SqliteStatement::Integer(int column) const {
    return Sqlite().column_int64(stmt, column);
}
