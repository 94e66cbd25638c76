#pragma once

#include "serviceconfig.h"

#include <QString>

class Database;

// The simulated phone network. Nothing runs in the background: whoever looks at leases or outgoing SMS first
// calls Catchup, which makes every SMS that is due by now, settles the outgoing SMS and ends expired leases.
class Delivery {
public:
    explicit Delivery(const ServiceConfig& config);

    // When the first SMS of a lease opened now arrives.
    qint64 FirstSmsAt(qint64 now) const;
    qint64 SettleAt(qint64 now) const;
    qint64 ExpiresAt(qint64 now) const;
    // Expects the caller to hold a Transaction.
    void Catchup(Database& db, qint64 now) const;

    // The project's template with "{code}" as 6 random digits and "{mixed}" as 6 random letters and digits.
    static QString RenderSms(const QString& smsTemplate);

private:
    const ServiceConfig& config_;
};
