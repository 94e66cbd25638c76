#pragma once

#include "accounts.h"

#include <QString>

#include <optional>

class Database;

// Browser sessions of the account pages: a random id in an HttpOnly cookie; the database keeps its digest.
// Every function here expects the caller to hold a Transaction.
namespace WebSessions {

inline constexpr char kCookieName[] = "kelo_session";

// A new session; returns the cookie value.
QString Start(Database& db, qint64 accountId, qint64 now);
// The signed-in, unlocked account of a Cookie header, if its session is alive.
std::optional<Account> Current(Database& db, const QString& sessionId, qint64 now);
void End(Database& db, const QString& sessionId);
// Ends every session of the account but keepId's (after a new password).
void EndOthers(Database& db, qint64 accountId, const QString& keepId);

// The session id in a Cookie request header, or empty.
QString IdFromCookieHeader(const QString& header);
// The Set-Cookie value that starts the session, or (empty id) ends it; a secure one goes out over HTTPS only.
QString SetCookieValue(const QString& sessionId, bool secure);
// The token that the session's forms carry, so another site cannot post them.
QString FormToken(const QString& sessionId);

} // namespace WebSessions
