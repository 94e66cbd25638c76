#pragma once

#include <QString>

class Database;

// What a name or password chosen on the web site must be, beyond what any account may hold: a new name must not
// pass for an existing one on screen, and a new password must not be among the first ones guessed.
namespace AccountRules {

// Empty when name may be registered, else the reason in the user's words.
QString NewNameProblem(const QString& name);
QString NewPasswordProblem(const QString& password, const QString& name);
// Whether an account is called name already, in any letter case or in full-width letters. Expects a Transaction.
bool NameTaken(Database& db, const QString& name);
// Expects a Transaction.
void SetPasswordHash(Database& db, qint64 accountId, const QString& hash);

} // namespace AccountRules
