/*
 * Simulates SMS arrival over time for open leases, driven by calls to Catchup instead of a timer.
 * Each lease carries the time its next SMS is due; Catchup writes every SMS that has come due, one
 * per repeat interval, then moves that time forward or clears it, ends expired leases and settles
 * outgoing SMS. The timing helpers turn configured seconds into instants in milliseconds.
 */
#include "delivery.h"

#include "database.h"
#include "leases.h"
#include "outbox.h"
#include "secrets.h"

#include <QList>

namespace {

constexpr qint64 kSecond = 1000;

QString randomText(const char* alphabet, quint32 size, int length) {
    QString out;
    for (int i = 0; i < length; ++i)
        out.append(QChar::fromLatin1(alphabet[RandomBelow(size)]));
    return out;
}

QString mixedCode() {
    // Letters and digits both, so the code never looks like a plain number.
    QString code = randomText("ABCDEFGHJKLMNPQRSTUVWXYZ", 24, 3) + randomText("23456789", 8, 3);
    // Fisher-Yates shuffle, so the three letters and three digits end up interleaved instead of
    // letters first.
    for (int i = code.size() - 1; i > 0; --i)
        std::swap(code[i], code[static_cast<int>(RandomBelow(static_cast<quint32>(i + 1)))]);
    return code;
}

struct DueLease {
    qint64 id;
    bool locked;
    int made;
    qint64 nextAt;
    QString smsTemplate;
};

} // namespace

Delivery::Delivery(const ServiceConfig& config) : config_(config) {}

qint64 Delivery::FirstSmsAt(qint64 now) const {
    const int span = config_.smsDelayMaxSec - config_.smsDelayMinSec;
    // A delay drawn uniformly from min to max seconds inclusive: with min 5 and max 20,
    // RandomBelow(16) adds 0 to 15.
    const int delay = config_.smsDelayMinSec + (span > 0 ? static_cast<int>(RandomBelow(span + 1)) : 0);
    return now + delay * kSecond;
}

qint64 Delivery::SettleAt(qint64 now) const {
    return now + config_.sendDelaySec * kSecond;
}

qint64 Delivery::ExpiresAt(qint64 now) const {
    return now + config_.leaseLifetimeSec * kSecond;
}

void Delivery::Catchup(Database& db, qint64 now) const {
    QList<DueLease> due;
    {
        Query q = db.query("SELECT l.id, l.locked, l.sms_made, l.next_sms_at, p.template FROM leases l "
                           "JOIN projects p ON p.id = l.project_id WHERE l.next_sms_at <= ? "
                           "AND l.released_at IS NULL AND l.next_sms_at <= l.expires_at");
        q.with(now);
        while (q.next())
            due.append({q.integer(0), q.integer(1) != 0, static_cast<int>(q.integer(2)), q.integer(3), q.text(4)});
    }
    const int limit = std::max(1, config_.smsPerLock);
    for (DueLease& lease : due) {
        bool more = true;
        // An unlocked lease gets a single SMS and its schedule is then cleared; a locked one gets
        // one every smsRepeatSec until smsPerLock are made or the due time passes now. With limit
        // 3, repeat 60 s and a locked lease first due 150 s ago, SMS are stamped at -150, -90 and
        // -30 s, and made reaches 3.
        while (more && lease.nextAt <= now) {
            Leases::AddSms(db, lease.id, RenderSms(lease.smsTemplate), lease.nextAt);
            ++lease.made;
            more = lease.locked && lease.made < limit;
            lease.nextAt += config_.smsRepeatSec * kSecond;
        }
        Query update = db.query("UPDATE leases SET sms_made = ?, next_sms_at = ? WHERE id = ?");
        update.bind(1, lease.made).bind(3, lease.id);
        // A NULL next_sms_at keeps the lease out of later catch-ups; the lease itself stays open
        // until released or expired.
        if (more)
            update.bind(2, lease.nextAt);
        else
            update.bindNull(2);
        update.run();
    }
    // Expired leases are closed as of their expiry time, not now, after their due SMS were written
    // above.
    db.query("UPDATE leases SET released_at = expires_at, next_sms_at = NULL "
             "WHERE released_at IS NULL AND expires_at <= ?")
        .with(now)
        .run();
    Outbox::Settle(db, now);
}

QString Delivery::RenderSms(const QString& smsTemplate) {
    QString text = smsTemplate.isEmpty() ? QStringLiteral("【Kelo】您的验证码是{code}，5分钟内有效。") : smsTemplate;
    text.replace(QStringLiteral("{code}"), randomText("0123456789", 10, 6));
    text.replace(QStringLiteral("{mixed}"), mixedCode());
    return text;
}
