/*
 * Keeps browser sessions in the web_sessions table. Start stores the digest of a random id with a
 * 24-hour expiry and returns the raw id for the cookie. Current maps a cookie's id back to an
 * unlocked account, and End and EndOthers delete rows. The cookie helpers parse and build the
 * header text, and FormToken derives a session's form token from its id.
 */
#include "websessions.h"

#include "database.h"
#include "secrets.h"

#include <QStringList>

namespace {

constexpr qint64 kLifetimeMs = 24LL * 3600 * 1000;

} // namespace

namespace WebSessions {

QString Start(Database& db, qint64 accountId, qint64 now) {
    // Expired rows are removed each time a session starts.
    db.query("DELETE FROM web_sessions WHERE expires_at <= ?").with(now).run();
    // Only SecretDigest of the id is stored; the raw id goes back for the cookie.
    const QString id = RandomHex(24);
    db.query("INSERT INTO web_sessions(hash, account_id, expires_at) VALUES(?, ?, ?)")
        .with(SecretDigest(id), accountId, now + kLifetimeMs)
        .run();
    return id;
}

std::optional<Account> Current(Database& db, const QString& sessionId, qint64 now) {
    if (sessionId.isEmpty())
        return std::nullopt;
    qint64 accountId = 0;
    {
        Query q = db.query("SELECT account_id FROM web_sessions WHERE hash = ? AND expires_at > ?");
        q.with(SecretDigest(sessionId), now);
        if (!q.next())
            return std::nullopt;
        accountId = q.integer(0);
    }
    std::optional<Account> account = Accounts::ById(db, accountId);
    // A session whose account is missing or locked yields nothing, even while its row is alive.
    if (!account || account->locked)
        return std::nullopt;
    return account;
}

void End(Database& db, const QString& sessionId) {
    db.query("DELETE FROM web_sessions WHERE hash = ?").with(SecretDigest(sessionId)).run();
}

void EndOthers(Database& db, qint64 accountId, const QString& keepId) {
    db.query("DELETE FROM web_sessions WHERE account_id = ? AND hash != ?").with(accountId, SecretDigest(keepId)).run();
}

QString IdFromCookieHeader(const QString& header) {
    const QString prefix = QString::fromLatin1(kCookieName) + u'=';
    for (const QString& part : header.split(u';')) {
        const QString cookie = part.trimmed();
        // The first cookie with the exact name prefix wins.
        if (cookie.startsWith(prefix))
            return cookie.mid(prefix.size());
    }
    return QString();
}

QString SetCookieValue(const QString& sessionId, bool secure) {
    const QString name = QString::fromLatin1(kCookieName);
    const QString flags =
        QStringLiteral("; Path=/; HttpOnly; SameSite=Lax") + (secure ? QStringLiteral("; Secure") : QString());
    if (sessionId.isEmpty())
        return name + u'=' + flags + QStringLiteral("; Max-Age=0");
    // Max-Age is 86400 seconds, the same 24 hours as the row's expiry.
    return name + u'=' + sessionId + flags + QStringLiteral("; Max-Age=%1").arg(kLifetimeMs / 1000);
}

QString FormToken(const QString& sessionId) {
    // The "form:" prefix keeps the token different from the digest stored in web_sessions.
    return SecretDigest(QStringLiteral("form:") + sessionId);
}

} // namespace WebSessions
