#pragma once

class Database;

// The version this program writes into PRAGMA user_version.
constexpr int kSchemaVersion = 1;

// Creates the tables in a new database; accepts a database of this version; throws DatabaseError for one
// written by a newer program.
void PrepareSchema(Database& db);
