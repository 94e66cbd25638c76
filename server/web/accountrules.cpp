#include "accountrules.h"

#include "accounts.h"
#include "database.h"

#include <QStringList>

namespace {

// The passwords tried first by anyone guessing, here and abroad.
const QStringList kCommonPasswords{
    QStringLiteral("123456"),     QStringLiteral("1234567"),  QStringLiteral("12345678"),   QStringLiteral("123456789"),
    QStringLiteral("1234567890"), QStringLiteral("111111"),   QStringLiteral("000000"),     QStringLiteral("666666"),
    QStringLiteral("888888"),     QStringLiteral("88888888"), QStringLiteral("11111111"),   QStringLiteral("00000000"),
    QStringLiteral("123123"),     QStringLiteral("654321"),   QStringLiteral("112233"),     QStringLiteral("121212"),
    QStringLiteral("123321"),     QStringLiteral("147258"),   QStringLiteral("147258369"),  QStringLiteral("159753"),
    QStringLiteral("987654321"),  QStringLiteral("abc123"),   QStringLiteral("a123456"),    QStringLiteral("a12345"),
    QStringLiteral("abcd1234"),   QStringLiteral("abcdef"),   QStringLiteral("aaaaaa"),     QStringLiteral("password"),
    QStringLiteral("password1"),  QStringLiteral("passw0rd"), QStringLiteral("qwerty"),     QStringLiteral("qwerty123"),
    QStringLiteral("qwertyuiop"), QStringLiteral("1q2w3e4r"), QStringLiteral("1qaz2wsx"),   QStringLiteral("iloveyou"),
    QStringLiteral("5201314"),    QStringLiteral("woaini"),   QStringLiteral("woaini1314"), QStringLiteral("qq123456"),
    QStringLiteral("admin123"),   QStringLiteral("123qwe"),
};

// Characters that change how the text around them is shown, or show nothing: bidi overrides and isolates,
// zero-width characters, controls, and blanks other than the ASCII space (refused on their own already).
bool hidesOrReorders(QChar c) {
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

namespace AccountRules {

QString NewNameProblem(const QString& name) {
    if (QString problem = Accounts::NameProblem(name); !problem.isEmpty())
        return problem;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // A pair of surrogates is one character outside the first plane: judge it whole.
        const char32_t code = name.at(i).isHighSurrogate() && i + 1 < name.size()
                                  ? QChar::surrogateToUcs4(name.at(i), name.at(i + 1))
                                  : name.at(i).unicode();
        if (code > 0xffff)
            ++i;
        const bool bad = code > 0xffff ? QChar::category(code) == QChar::Other_Format ||
                                             QChar::category(code) == QChar::Other_NotAssigned ||
                                             QChar::category(code) == QChar::Other_PrivateUse
                                       : hidesOrReorders(QChar(static_cast<char16_t>(code)));
        if (bad)
            return QStringLiteral("用户名不能含有空白、控制字符或不可见的字符");
    }
    return QString();
}

QString NewPasswordProblem(const QString& password, const QString& name) {
    if (QString problem = Accounts::PasswordProblem(password); !problem.isEmpty())
        return problem;
    if (password.compare(name, Qt::CaseInsensitive) == 0)
        return QStringLiteral("密码不能与用户名相同");
    if (kCommonPasswords.contains(password, Qt::CaseInsensitive))
        return QStringLiteral("密码过于简单，请换一个不易猜到的密码");
    return QString();
}

bool NameTaken(Database& db, const QString& name) {
    // NOCASE folds ASCII letters; the compatibility form folds full-width letters and the like to them. One
    // comparison a query: SQLite drops the collation of an OR of them over the unique index.
    for (const QString& candidate : {name, name.normalized(QString::NormalizationForm_KC)}) {
        Query q = db.query("SELECT 1 FROM accounts WHERE name = ? COLLATE NOCASE LIMIT 1");
        q.with(candidate);
        if (q.next())
            return true;
    }
    return false;
}

void SetPasswordHash(Database& db, qint64 accountId, const QString& hash) {
    db.query("UPDATE accounts SET pwhash = ? WHERE id = ?").with(hash, accountId).run();
}

} // namespace AccountRules
