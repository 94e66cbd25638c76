/*
 * Turns the DES-hex parameter of a sign-in link into user, password and page path, refusing the
 * ticket unless the path passes IsLocalPagePath, which the login form's next also uses.
 */
#include "signinticket.h"

#include "des.h"
#include "textcodec.h"

#include <QRegularExpression>

std::optional<SignInTicket> SignInTicket::Read(const QString& hex, const QByteArray& key) {
    // Input that is empty or over 2048 characters is refused before any deciphering, and a
    // DesError also gives nothing.
    if (hex.isEmpty() || hex.size() > 2048)
        return std::nullopt;
    QString text;
    try {
        text = FromAnsi(DesDecryptHex(hex, key));
    } catch (const DesError&) {
        return std::nullopt;
    }
    // The name has no "|" and the path begins at the last one; the password, between them, may hold either.
    const qsizetype first = text.indexOf(u'|');
    const qsizetype last = text.lastIndexOf(u'|');
    // first > 0 needs a nonempty name, and last != first needs two bars. For example
    // "bob|a|b|/User/x" gives password "a|b" and path "/User/x".
    if (first <= 0 || last == first)
        return std::nullopt;
    SignInTicket ticket{text.left(first), text.mid(first + 1, last - first - 1), text.mid(last + 1)};
    if (!IsLocalPagePath(ticket.path))
        return std::nullopt;
    return ticket;
}

bool IsLocalPagePath(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral("^/[A-Za-z0-9_.\\-/]*$"));
    return pattern.match(path).hasMatch() && !path.contains(QStringLiteral("//")) &&
           !path.contains(QStringLiteral("/../"));
}
