/*
 * Loads the system SQLite library at run time into one table of function pointers, which the
 * history store's statements call through Sqlite(). The table is built on the first call and then
 * shared by every thread.
 */
#include "sqlitelibrary.h"

#include "runtimelibrary.h"

namespace {

SqliteLibrary open() {
    RuntimeLibrary library("libsqlite3.so.0");
    SqliteLibrary sqlite{};
    library.Resolve(sqlite.open_v2, "sqlite3_open_v2");
    library.Resolve(sqlite.close, "sqlite3_close");
    library.Resolve(sqlite.busy_timeout, "sqlite3_busy_timeout");
    library.Resolve(sqlite.errcode, "sqlite3_errcode");
    library.Resolve(sqlite.exec, "sqlite3_exec");
    library.Resolve(sqlite.prepare_v2, "sqlite3_prepare_v2");
    library.Resolve(sqlite.finalize, "sqlite3_finalize");
    library.Resolve(sqlite.bind_text, "sqlite3_bind_text");
    library.Resolve(sqlite.bind_int64, "sqlite3_bind_int64");
    library.Resolve(sqlite.step, "sqlite3_step");
    library.Resolve(sqlite.column_text, "sqlite3_column_text");
    library.Resolve(sqlite.column_bytes, "sqlite3_column_bytes");
    library.Resolve(sqlite.column_int64, "sqlite3_column_int64");
    return sqlite;
}

} // namespace

// This is a function-local static, so C++ runs open() once. A thread that calls during that first
// run waits for it to finish.
const SqliteLibrary& Sqlite() {
    static const SqliteLibrary sqlite = open(); // the library stays open to the process end
    return sqlite;
}
