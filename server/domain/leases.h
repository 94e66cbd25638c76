#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Database;

// A number handed to an account for one project, until the account releases it or it expires.
struct Lease {
    qint64 id = 0;
    qint64 accountId = 0;
    qint64 projectId = 0;
    QString number;
    bool locked = false;
    bool charged = false;
};

struct ReceivedSms {
    qint64 id = 0;
    QString text;
};

// The number pool, the leases on it, the SMS that reach them and the accounts' blacklists.
// Every function here expects the caller to hold a Transaction.
namespace Leases {

// Carriers as the client numbers them: 1 电信, 2 移动, 3 联通, 4 170虚拟运营商.
void AddNumber(Database& db, const QString& number, int carrier);
bool NumberExists(Database& db, const QString& number);
bool NumberLeased(Database& db, const QString& number);
bool Blacklisted(Database& db, qint64 accountId, qint64 projectId, const QString& number);
void AddToBlacklist(Database& db, qint64 accountId, qint64 projectId, const QString& number, qint64 now);

int OpenCount(Database& db, qint64 accountId);
// What the account's open, not yet charged leases will cost when their first SMS is handed over.
qint64 PendingCharges(Database& db, qint64 accountId);
// Up to count random free numbers (carrier 0: any) that are not on the account's blacklist for the project.
QStringList FreeNumbers(Database& db, qint64 accountId, qint64 projectId, int carrier, int count);

// firstSmsAt < 0: no SMS is scheduled (a project that only sends).
qint64 Open(Database& db, const Lease& lease, qint64 now, qint64 expiresAt, qint64 firstSmsAt);
// The account's open lease of the number for the project.
std::optional<Lease> OpenLease(Database& db, qint64 accountId, qint64 projectId, const QString& number);
// Whoever holds it: the `sms` command delivers to the number's current lease.
std::optional<Lease> OpenLeaseOfNumber(Database& db, const QString& number);
// Releases the account's open lease of the number, or every open lease when number is empty.
void Release(Database& db, qint64 accountId, const QString& number, qint64 now);
void MarkCharged(Database& db, qint64 leaseId);

void AddSms(Database& db, qint64 leaseId, const QString& text, qint64 at);
std::optional<ReceivedSms> OldestPendingSms(Database& db, qint64 leaseId);
void MarkHandedOver(Database& db, qint64 smsId, qint64 now);

} // namespace Leases
