/*
 * Stores and looks up accounts, checks their names and passwords, issues session tokens and moves
 * balances. Each function runs its queries on the caller's Database; Authenticate opens its own
 * Transaction and commits it before the slow hash check. Tokens are stored only as the
 * SecretDigest of the random value handed out, and each balance change is paired with a money_log
 * row.
 */
#include "accounts.h"

#include "database.h"
#include "secrets.h"

namespace {

constexpr int kTokensKept = 10;

// Column order must match the SELECT lists in ByName, ById and ByToken.
Account accountFrom(const Query& q) {
    Account a;
    a.id = q.integer(0);
    a.name = q.text(1);
    a.balance = q.integer(2);
    a.points = q.integer(3);
    a.maxNumbers = static_cast<int>(q.integer(4));
    a.locked = q.integer(5) != 0;
    return a;
}

bool hasAny(const QString& text, const QString& characters) {
    for (QChar c : text) {
        // Any character at or below the space is rejected along with the listed ones, which is why
        // PasswordProblem passes an empty list to reject only blanks and control characters.
        if (c.unicode() <= 32 || characters.contains(c))
            return true;
    }
    return false;
}

} // namespace

namespace Accounts {

QString NameProblem(const QString& name) {
    if (name.isEmpty() || name.size() > 32)
        return QStringLiteral("用户名须为1到32个字符");
    if (hasAny(name, QStringLiteral("|;`\"'<>\\/?")))
        return QStringLiteral("用户名不能含有空格或符号 | ; ` \" ' < > \\ / ?");
    return QString();
}

QString PasswordProblem(const QString& password) {
    if (password.size() < 6 || password.size() > 64)
        return QStringLiteral("密码须为6到64个字符");
    if (hasAny(password, QString()))
        return QStringLiteral("密码不能含有空格或控制字符");
    return QString();
}

qint64 Create(Database& db, const NewAccount& account, const QString& passwordHash, qint64 now) {
    // The name check and the insert rely on the caller's Transaction so that no other request
    // takes the name in between.
    if (ByName(db, account.name))
        return 0;
    db.query("INSERT INTO accounts(name, pwhash, balance, max_numbers, locked, created_at) VALUES(?, ?, ?, ?, ?, ?)")
        .with(account.name, passwordHash, account.balance, account.maxNumbers, account.locked, now)
        .run();
    const qint64 id = db.lastInsertId();
    // An opening balance is logged like any other change, with balance_after equal to the amount.
    if (account.balance != 0) {
        db.query("INSERT INTO money_log(account_id, amount, balance_after, reason, at) VALUES(?, ?, ?, ?, ?)")
            .with(id, account.balance, account.balance, QStringLiteral("开户余额"), now)
            .run();
    }
    return id;
}

std::optional<Account> ByName(Database& db, const QString& name) {
    Query q = db.query("SELECT id, name, balance, points, max_numbers, locked FROM accounts WHERE name = ?");
    q.with(name);
    if (!q.next())
        return std::nullopt;
    return accountFrom(q);
}

std::optional<Account> ById(Database& db, qint64 id) {
    Query q = db.query("SELECT id, name, balance, points, max_numbers, locked FROM accounts WHERE id = ?");
    q.with(id);
    if (!q.next())
        return std::nullopt;
    return accountFrom(q);
}

QString PasswordHash(Database& db, qint64 accountId) {
    Query q = db.query("SELECT pwhash FROM accounts WHERE id = ?");
    q.with(accountId);
    return q.next() ? q.text(0) : QString();
}

std::optional<Account> Authenticate(Database& db, const QString& name, const QString& password,
                                    const PasswordCheck& check) {
    static const QString standIn = HashPassword(RandomHex(16));
    std::optional<Account> account;
    QString hash = standIn;
    {
        Transaction tx(db);
        account = ByName(db, name);
        if (account)
            hash = PasswordHash(db, account->id);
        tx.commit();
    }
    // An empty password is swapped for a random one so the hash check still runs in full; the
    // emptiness test below rejects it anyway.
    const bool matches = check(password.isEmpty() ? RandomHex(16) : password, hash);
    if (!account || password.isEmpty() || !matches)
        return std::nullopt;
    return account;
}

bool Any(Database& db) {
    Query q = db.query("SELECT 1 FROM accounts LIMIT 1");
    return q.next();
}

QString IssueToken(Database& db, qint64 accountId, qint64 now) {
    const QString token = RandomHex(16);
    db.query("INSERT INTO tokens(hash, account_id, created_at) VALUES(?, ?, ?)")
        .with(SecretDigest(token), accountId, now)
        .run();
    // Keeps the ten newest tokens of the account; rowid breaks ties between tokens issued with the
    // same now.
    db.query("DELETE FROM tokens WHERE account_id = ? AND hash NOT IN "
             "(SELECT hash FROM tokens WHERE account_id = ? ORDER BY created_at DESC, rowid DESC LIMIT ?)")
        .with(accountId, accountId, kTokensKept)
        .run();
    return token;
}

std::optional<Account> ByToken(Database& db, const QString& name, const QString& token) {
    if (token.isEmpty())
        return std::nullopt;
    Query q = db.query("SELECT a.id, a.name, a.balance, a.points, a.max_numbers, a.locked FROM tokens t "
                       "JOIN accounts a ON a.id = t.account_id WHERE t.hash = ? AND a.name = ?");
    q.with(SecretDigest(token), name);
    if (!q.next())
        return std::nullopt;
    return accountFrom(q);
}

void ChangeBalance(Database& db, qint64 accountId, qint64 amount, const QString& reason, qint64 now) {
    // The log row reads the balance back after the update, so balance_after holds the new total;
    // an unknown id updates nothing and logs nothing.
    db.query("UPDATE accounts SET balance = balance + ? WHERE id = ?").with(amount, accountId).run();
    db.query("INSERT INTO money_log(account_id, amount, balance_after, reason, at) "
             "SELECT id, ?, balance, ?, ? FROM accounts WHERE id = ?")
        .with(amount, reason, now, accountId)
        .run();
}

} // namespace Accounts
