/*
 * Creates the tables of a new database and refuses one written by a newer program, keeping the
 * schema number in SQLite's user_version. PrepareSchema reads it inside a transaction: 0 means
 * there is no schema yet, so every table and index is created and the number set in that same
 * transaction; a number above kSchemaVersion throws; any other number is left as it is.
 */
#include "schema.h"

#include "database.h"

#include <string>

namespace {

// Money is kept in cents (fen); times are milliseconds since the epoch.
constexpr const char* kTables = R"sql(
CREATE TABLE accounts(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    pwhash TEXT NOT NULL,
    balance INTEGER NOT NULL DEFAULT 0,
    points INTEGER NOT NULL DEFAULT 0,
    max_numbers INTEGER NOT NULL DEFAULT 10,
    locked INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL);
CREATE TABLE tokens(
    hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    created_at INTEGER NOT NULL);
CREATE INDEX tokens_by_account ON tokens(account_id, created_at);
CREATE TABLE web_sessions(
    hash TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    expires_at INTEGER NOT NULL);
CREATE TABLE projects(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL,
    address TEXT NOT NULL,
    price INTEGER NOT NULL,
    type INTEGER NOT NULL CHECK(type IN (0, 1, 2)),
    state INTEGER NOT NULL DEFAULT 1,
    notes TEXT NOT NULL DEFAULT '',
    recv_numbers TEXT NOT NULL DEFAULT '',
    template TEXT NOT NULL DEFAULT '',
    owner_id INTEGER REFERENCES accounts(id));
CREATE TABLE favourites(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    project_id INTEGER NOT NULL REFERENCES projects(id),
    UNIQUE(account_id, project_id));
CREATE TABLE numbers(
    number TEXT PRIMARY KEY,
    carrier INTEGER NOT NULL CHECK(carrier BETWEEN 1 AND 4));
CREATE TABLE leases(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    project_id INTEGER NOT NULL REFERENCES projects(id),
    number TEXT NOT NULL REFERENCES numbers(number),
    locked INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    released_at INTEGER,
    next_sms_at INTEGER,
    sms_made INTEGER NOT NULL DEFAULT 0,
    charged INTEGER NOT NULL DEFAULT 0);
CREATE UNIQUE INDEX leases_one_open_per_number ON leases(number) WHERE released_at IS NULL;
CREATE INDEX leases_open_by_account ON leases(account_id) WHERE released_at IS NULL;
CREATE INDEX leases_due ON leases(next_sms_at) WHERE next_sms_at IS NOT NULL;
CREATE TABLE received_sms(
    id INTEGER PRIMARY KEY,
    lease_id INTEGER NOT NULL REFERENCES leases(id),
    text TEXT NOT NULL,
    arrived_at INTEGER NOT NULL,
    handed_at INTEGER);
CREATE INDEX received_by_lease ON received_sms(lease_id, handed_at);
CREATE TABLE blacklist(
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    project_id INTEGER NOT NULL REFERENCES projects(id),
    number TEXT NOT NULL,
    added_at INTEGER NOT NULL,
    PRIMARY KEY(account_id, project_id, number));
CREATE TABLE outgoing_sms(
    id INTEGER PRIMARY KEY,
    lease_id INTEGER NOT NULL REFERENCES leases(id),
    recv TEXT NOT NULL,
    content TEXT NOT NULL,
    state TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    settle_at INTEGER NOT NULL);
CREATE INDEX outgoing_by_lease ON outgoing_sms(lease_id);
CREATE INDEX outgoing_pending ON outgoing_sms(settle_at) WHERE state = 'sending';
CREATE TABLE money_log(
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    amount INTEGER NOT NULL,
    balance_after INTEGER NOT NULL,
    reason TEXT NOT NULL,
    at INTEGER NOT NULL);
CREATE INDEX money_log_by_account ON money_log(account_id, id);
CREATE TABLE releases(
    id INTEGER PRIMARY KEY,
    version TEXT NOT NULL,
    player TEXT NOT NULL,
    updater TEXT,
    published_at INTEGER NOT NULL);
)sql";

} // namespace

void PrepareSchema(Database& db) {
    // The check and the creation form one unit under the connection's lock, so a failure leaves
    // the file as it was.
    Transaction tx(db);
    int found = 0;
    {
        // user_version is 0 on a new file. The braces end the query, resetting its statement,
        // before the tables are created.
        Query version = db.query("PRAGMA user_version");
        if (version.next())
            found = static_cast<int>(version.integer(0));
    }
    // A newer schema may hold tables or columns this program does not know, so it stops instead of
    // writing to it.
    if (found > kSchemaVersion) {
        throw DatabaseError("the database has schema version " + std::to_string(found) +
                            ", newer than this program's " + std::to_string(kSchemaVersion));
    }
    if (found == 0) {
        // Runs the whole script at once. Money is in cents and times in milliseconds; the partial
        // unique index lets a number have only one lease whose released_at is NULL, so opening a
        // second lease on a number still held fails with a constraint error, while released leases
        // of that number may pile up. outgoing_pending and leases_due index only the rows still
        // waiting.
        db.execute(kTables);
        db.execute(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    }
    // Also commits when nothing was created, ending the read transaction.
    tx.commit();
}
