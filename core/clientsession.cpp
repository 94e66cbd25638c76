/*
 * Holds the state of one client's connection: the host list, the host in use with its base
 * address, and the signed-in account with its figures. Changes go out as signals. HostChanged
 * fires only when the base address really changes. SignedInChanged fires on each SetSignedIn, but
 * from SignOut only when a token was held.
 */
#include "clientsession.h"

#include "protocol.h"

TSession::TSession(QObject* parent) : QObject(parent) {}

void TSession::SetHosts(const QStringList& list) {
    hosts = list;
    if (!hosts.isEmpty())
        UseHost(hosts.first());
}

// An empty host clears the base address. The same base address reached through another host entry
// emits nothing.
void TSession::UseHost(const QString& newHost) {
    host = newHost;
    const QString url = newHost.isEmpty() ? QString() : HostBaseUrl(newHost);
    if (url == baseUrl)
        return;
    baseUrl = url;
    Q_EMIT HostChanged(baseUrl);
}

bool TSession::FailOver() {
    // A host that is not in the list gives -1, so the search starts at the first host.
    const qsizetype at = hosts.indexOf(host);
    const bool secure = baseUrl.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    // Example: hosts a (https), b (http), c (https) with a in use: b is skipped and c is used.
    for (qsizetype n = at + 1; n < hosts.size(); ++n) {
        if (secure && !HostBaseUrl(hosts[n]).startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            continue;
        UseHost(hosts[n]);
        return true;
    }
    return false;
}

void TSession::SetSignedIn(const QString& user, const QString& token) {
    account.user = user;
    account.token = token;
    Q_EMIT SignedInChanged(!token.isEmpty());
}

void TSession::SignOut() {
    const bool was = SignedIn();
    account.token.clear();
    account.Money = 0;
    account.jifen = 0;
    account.MaxMobNum = 0;
    figuresKnown = false;
    if (was)
        Q_EMIT SignedInChanged(false);
}

void TSession::SetFigures(const TAccountFigures& figures) {
    account.Money = figures.money;
    account.jifen = figures.points;
    account.MaxMobNum = figures.maxNumbers;
    figuresKnown = true;
    Q_EMIT FiguresChanged();
}
