#pragma once

#include <QString>

// The address that opens a page of the service's web site signed in: BaseUrl + "ref.aspx?q=" + the DES hex of
// the ticket user|pwd|page (ANSI bytes) under the ticket key. page is a path beginning with "/".
QString SignInTicketUrl(const QString& baseUrl, const QString& user, const QString& pwd, const QString& page,
                        const QString& ticketKey);
