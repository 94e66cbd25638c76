#include "accountpages.h"

#include "des.h"
#include "textcodec.h"

QString SignInTicketUrl(const QString& baseUrl, const QString& user, const QString& pwd, const QString& page,
                        const QString& ticketKey) {
    const QString ticket = QStringLiteral("%1|%2|%3").arg(user, pwd, page);
    // The ticket ends in the page path, never in a 0 byte, so the cipher cannot refuse it.
    return baseUrl + QStringLiteral("ref.aspx?q=") + DesEncryptHex(ToAnsi(ticket), ToAnsi(ticketKey));
}
