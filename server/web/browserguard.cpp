#include "browserguard.h"

#include "httpmessage.h"
#include "secrets.h"

#include <QStringList>
#include <QUrl>

namespace {

QString cookieOf(const HttpRequest& req, const QString& name) {
    const QString prefix = name + u'=';
    for (const QString& part : QString::fromStdString(req.get_header_value("Cookie")).split(u';')) {
        const QString cookie = part.trimmed();
        if (cookie.startsWith(prefix))
            return cookie.mid(prefix.size());
    }
    return QString();
}

} // namespace

namespace BrowserGuard {

bool FromThisSite(const HttpRequest& req, bool tls) {
    const QString fetchSite = QString::fromStdString(req.get_header_value("Sec-Fetch-Site")).toLower();
    if (!fetchSite.isEmpty() && fetchSite != u"same-origin" && fetchSite != u"none")
        return false;
    const QString host = QString::fromStdString(req.get_header_value("Host")).toLower();
    const QString own = (tls ? QStringLiteral("https://") : QStringLiteral("http://")) + host;
    if (req.headers.count("Origin"))
        return !host.isEmpty() && QString::fromStdString(req.get_header_value("Origin")).toLower() == own;
    const QString referer = QString::fromStdString(req.get_header_value("Referer"));
    if (referer.isEmpty())
        return true;
    const QUrl from(referer);
    const QString origin = from.scheme().toLower() + QStringLiteral("://") + from.authority().toLower();
    return !host.isEmpty() && from.isValid() && from.userInfo().isEmpty() && origin == own;
}

QString FormCookieId(const HttpRequest& req) {
    const QString id = cookieOf(req, QString::fromLatin1(kFormCookieName));
    // Only what NewFormCookieId makes.
    if (id.size() != 48)
        return QString();
    for (QChar c : id) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return QString();
    }
    return id;
}

QString NewFormCookieId() {
    return RandomHex(24);
}

QString FormCookieValue(const QString& id, bool secure) {
    // A browser session cookie: it lasts while the browser is open, which is as long as a form stays open.
    return QString::fromLatin1(kFormCookieName) + u'=' + id + QStringLiteral("; Path=/; HttpOnly; SameSite=Lax") +
           (secure ? QStringLiteral("; Secure") : QString());
}

QString SignInFormToken(const QString& formCookieId) {
    return SecretDigest(QStringLiteral("signin-form:") + formCookieId);
}

QString BodyField(const HttpRequest& req, const char* name) {
    if (req.method != "POST" ||
        QString::fromStdString(req.get_header_value("Content-Type")).section(u';', 0, 0).trimmed().toLower() !=
            u"application/x-www-form-urlencoded")
        return QString();
    std::multimap<std::string, std::string> fields;
    ParseQuery(req.body, fields);
    const auto found = fields.find(name);
    return found == fields.end() ? QString() : QString::fromStdString(found->second);
}

} // namespace BrowserGuard
