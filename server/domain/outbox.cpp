/*
 * Keeps SMS sent from leased numbers: Add queues one as 'sending', Settle later moves each one
 * past its settle time to a final state, and LastState reads the newest of a lease by id.
 */
#include "outbox.h"

#include "database.h"

namespace Outbox {

void Add(Database& db, qint64 leaseId, const QString& recv, const QString& content, qint64 now, qint64 settleAt) {
    db.query("INSERT INTO outgoing_sms(lease_id, recv, content, state, created_at, settle_at) "
             "VALUES(?, ?, ?, 'sending', ?, ?)")
        .with(leaseId, recv, content, now, settleAt)
        .run();
}

QString LastState(Database& db, qint64 leaseId) {
    Query q = db.query("SELECT state FROM outgoing_sms WHERE lease_id = ? ORDER BY id DESC LIMIT 1");
    q.with(leaseId);
    return q.next() ? q.text(0) : QString();
}

void Settle(Database& db, qint64 now) {
    // Only rows still 'sending' match, so a settled row is never changed again by later catch-ups.
    db.query("UPDATE outgoing_sms SET state = CASE WHEN contains_ci(content, 'fail') THEN 'fail' ELSE 'succ' END "
             "WHERE state = 'sending' AND settle_at <= ?")
        .with(now)
        .run();
}

} // namespace Outbox
