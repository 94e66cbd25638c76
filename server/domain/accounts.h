#pragma once

#include "secrets.h"

#include <QString>

#include <functional>
#include <optional>

class Database;

struct Account {
    qint64 id = 0;
    QString name;
    qint64 balance = 0; // cents
    qint64 points = 0;
    int maxNumbers = 0;
    bool locked = false;
};

struct NewAccount {
    QString name;
    QString password;
    qint64 balance = 0;
    int maxNumbers = 10;
    bool locked = false;
};

// Every function here expects the caller to hold a Transaction.
namespace Accounts {

// The client escapes every value it sends, so "& = + # %" arrive intact; a name must still not hold the
// separators of the answers and pages it appears in, and neither holds blanks or control characters. Empty when
// acceptable, else the reason in the user's words.
QString NameProblem(const QString& name);
QString PasswordProblem(const QString& password);

// Stores a new account with an already computed password hash; 0 when the name is taken.
qint64 Create(Database& db, const NewAccount& account, const QString& passwordHash, qint64 now);
std::optional<Account> ByName(Database& db, const QString& name);
std::optional<Account> ById(Database& db, qint64 id);
QString PasswordHash(Database& db, qint64 accountId);
// Checks a password against a stored hash (VerifyPassword; tests watch it).
using PasswordCheck = std::function<bool(const QString& password, const QString& hash)>;
// The account whose name and password match, locked or not, else nothing. The slow hash runs outside the
// database lock, so one login never holds up the other requests. An unknown name or an empty password is
// checked against a stand-in hash all the same: the time of the answer tells nothing about the name.
std::optional<Account> Authenticate(Database& db, const QString& name, const QString& password,
                                    const PasswordCheck& check = VerifyPassword);
bool Any(Database& db);

// A fresh session token for the client; only its digest is kept, and the oldest beyond a few are dropped.
QString IssueToken(Database& db, qint64 accountId, qint64 now);
// The account whose name and token match, else nothing.
std::optional<Account> ByToken(Database& db, const QString& name, const QString& token);

// Adds amount (negative: a charge) to the balance and writes the money log.
void ChangeBalance(Database& db, qint64 accountId, qint64 amount, const QString& reason, qint64 now);

} // namespace Accounts
