#pragma once

#include <QString>

class Database;

// SMS that accounts send from their leased numbers. Each is "sending" until its settle time, then "succ", or
// "fail" when its text contains the word fail (so a client's failure path can be reached on purpose).
// Every function here expects the caller to hold a Transaction.
namespace Outbox {

void Add(Database& db, qint64 leaseId, const QString& recv, const QString& content, qint64 now, qint64 settleAt);
// The state of the lease's most recent SMS; empty when it sent none.
QString LastState(Database& db, qint64 leaseId);
void Settle(Database& db, qint64 now);

} // namespace Outbox
