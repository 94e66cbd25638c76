/*
 * Runs the queries behind the number pool, the leases, the blacklist and received SMS, mostly one
 * statement each on the caller's Database. A number counts as leased while a lease on it has a
 * NULL released_at; the open-lease queries key on that column, and Release and expiry set it.
 * Received SMS queue per lease and are handed over oldest first: OldestPendingSms picks one and
 * MarkHandedOver stamps it, in that order.
 */
#include "leases.h"

#include "database.h"

namespace {

// Column order must match the SELECT lists of OpenLease and OpenLeaseOfNumber.
Lease leaseFrom(const Query& q) {
    Lease l;
    l.id = q.integer(0);
    l.accountId = q.integer(1);
    l.projectId = q.integer(2);
    l.number = q.text(3);
    l.locked = q.integer(4) != 0;
    l.charged = q.integer(5) != 0;
    return l;
}

} // namespace

namespace Leases {

void AddNumber(Database& db, const QString& number, int carrier) {
    // OR IGNORE turns a row that a table constraint rejects, such as a repeated number, into a
    // silent no-op.
    db.query("INSERT OR IGNORE INTO numbers(number, carrier) VALUES(?, ?)").with(number, carrier).run();
}

bool NumberExists(Database& db, const QString& number) {
    Query q = db.query("SELECT 1 FROM numbers WHERE number = ?");
    q.with(number);
    return q.next();
}

bool NumberLeased(Database& db, const QString& number) {
    Query q = db.query("SELECT 1 FROM leases WHERE number = ? AND released_at IS NULL");
    q.with(number);
    return q.next();
}

bool Blacklisted(Database& db, qint64 accountId, qint64 projectId, const QString& number) {
    Query q = db.query("SELECT 1 FROM blacklist WHERE account_id = ? AND project_id = ? AND number = ?");
    q.with(accountId, projectId, number);
    return q.next();
}

void AddToBlacklist(Database& db, qint64 accountId, qint64 projectId, const QString& number, qint64 now) {
    db.query("INSERT OR IGNORE INTO blacklist(account_id, project_id, number, added_at) VALUES(?, ?, ?, ?)")
        .with(accountId, projectId, number, now)
        .run();
}

int OpenCount(Database& db, qint64 accountId) {
    Query q = db.query("SELECT count(*) FROM leases WHERE account_id = ? AND released_at IS NULL");
    q.with(accountId);
    return q.next() ? static_cast<int>(q.integer(0)) : 0;
}

qint64 PendingCharges(Database& db, qint64 accountId) {
    // COALESCE turns the SUM over no matching leases, which is NULL, into 0.
    Query q = db.query("SELECT COALESCE(SUM(p.price), 0) FROM leases l JOIN projects p ON p.id = l.project_id "
                       "WHERE l.account_id = ? AND l.released_at IS NULL AND l.charged = 0");
    q.with(accountId);
    return q.next() ? q.integer(0) : 0;
}

QStringList FreeNumbers(Database& db, qint64 accountId, qint64 projectId, int carrier, int count) {
    // Numbered parameters let the carrier appear twice, so carrier 0 disables the filter; ordering
    // by random() makes repeated calls offer different numbers.
    Query q = db.query("SELECT n.number FROM numbers n WHERE (?1 = 0 OR n.carrier = ?1)"
                       " AND NOT EXISTS (SELECT 1 FROM leases l WHERE l.number = n.number AND l.released_at IS NULL)"
                       " AND NOT EXISTS (SELECT 1 FROM blacklist b WHERE b.account_id = ?2 AND b.project_id = ?3"
                       " AND b.number = n.number) ORDER BY random() LIMIT ?4");
    q.with(carrier, accountId, projectId, count);
    QStringList out;
    while (q.next())
        out.append(q.text(0));
    return out;
}

qint64 Open(Database& db, const Lease& lease, qint64 now, qint64 expiresAt, qint64 firstSmsAt) {
    Query q = db.query("INSERT INTO leases(account_id, project_id, number, locked, created_at, expires_at, "
                       "next_sms_at) VALUES(?, ?, ?, ?, ?, ?, ?)");
    q.with(lease.accountId, lease.projectId, lease.number, lease.locked, now, expiresAt);
    // A negative firstSmsAt leaves next_sms_at NULL, which Delivery's catch-up never selects.
    if (firstSmsAt >= 0)
        q.bind(7, firstSmsAt);
    else
        q.bindNull(7);
    q.run();
    return db.lastInsertId();
}

std::optional<Lease> OpenLease(Database& db, qint64 accountId, qint64 projectId, const QString& number) {
    Query q = db.query("SELECT id, account_id, project_id, number, locked, charged FROM leases "
                       "WHERE account_id = ? AND project_id = ? AND number = ? AND released_at IS NULL");
    q.with(accountId, projectId, number);
    if (!q.next())
        return std::nullopt;
    return leaseFrom(q);
}

std::optional<Lease> OpenLeaseOfNumber(Database& db, const QString& number) {
    Query q = db.query("SELECT id, account_id, project_id, number, locked, charged FROM leases "
                       "WHERE number = ? AND released_at IS NULL");
    q.with(number);
    if (!q.next())
        return std::nullopt;
    return leaseFrom(q);
}

void Release(Database& db, qint64 accountId, const QString& number, qint64 now) {
    // An empty number matches every open lease of the account; released leases keep their row,
    // with released_at set and the SMS schedule cleared.
    db.query("UPDATE leases SET released_at = ?1, next_sms_at = NULL "
             "WHERE account_id = ?2 AND released_at IS NULL AND (?3 = '' OR number = ?3)")
        .with(now, accountId, number)
        .run();
}

void MarkCharged(Database& db, qint64 leaseId) {
    db.query("UPDATE leases SET charged = 1 WHERE id = ?").with(leaseId).run();
}

void AddSms(Database& db, qint64 leaseId, const QString& text, qint64 at) {
    db.query("INSERT INTO received_sms(lease_id, text, arrived_at) VALUES(?, ?, ?)").with(leaseId, text, at).run();
}

std::optional<ReceivedSms> OldestPendingSms(Database& db, qint64 leaseId) {
    // Ties on arrival time fall back to id, so SMS stamped with the same time leave in insertion
    // order.
    Query q = db.query("SELECT id, text FROM received_sms WHERE lease_id = ? AND handed_at IS NULL "
                       "ORDER BY arrived_at, id LIMIT 1");
    q.with(leaseId);
    if (!q.next())
        return std::nullopt;
    return ReceivedSms{q.integer(0), q.text(1)};
}

void MarkHandedOver(Database& db, qint64 smsId, qint64 now) {
    db.query("UPDATE received_sms SET handed_at = ? WHERE id = ?").with(now, smsId).run();
}

} // namespace Leases
