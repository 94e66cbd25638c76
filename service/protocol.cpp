/*
 * Builds the service's request addresses and judges its plain-text answers. EncodeValue and
 * JoinParams turn parameters into a query string. ActionUrl appends that string after the action
 * name and, for every action but loginIn, after the user and token. IsServiceAnswer screens a
 * response before its text is used. The remaining functions map exact answer words and type codes
 * to translated texts.
 */
#include "protocol.h"

#include "global.h"

#include <QCoreApplication>

QString EncodeValue(const QString& value) {
    return UrlEncodeText(value.toUtf8(), false);
}

QString JoinParams(const TParams& params) {
    QString out;
    for (const auto& [name, value] : params)
        JoinWith(out, EncodeValue(name) + u'=' + EncodeValue(value), QStringLiteral("&"));
    return out;
}

QString ActionUrl(const QString& baseUrl, const QString& cmd, const QString& user, const QString& token,
                  const TParams& params) {
    QString url = baseUrl + QStringLiteral("http.aspx?action=") + EncodeValue(cmd);
    if (cmd != QLatin1String("loginIn"))
        url += QStringLiteral("&uid=") + EncodeValue(user) + QStringLiteral("&token=") + EncodeValue(token);
    return url + u'&' + JoinParams(params);
}

bool IsServiceAnswer(long status, const QByteArray& contentType, const QString& body) {
    if (status < 200 || status > 299)
        return false;
    // "Text/HTML; charset=utf-8" becomes "text/html" and is rejected; an empty content type gives
    // an empty MIME type, which passes.
    const QByteArray mimeType = contentType.split(';').constFirst().trimmed().toLower();
    if (mimeType == "text/html" || mimeType == "application/xhtml+xml")
        return false;
    bool leadingBlanks = true;
    for (const QChar c : body) {
        if (leadingBlanks && !c.isSpace() && c != QChar::ByteOrderMark) {
            if (c == u'<')
                return false;
            leadingBlanks = false;
        }
        // Checked for every character of the body, not only the leading ones.
        if (c.category() == QChar::Other_Control && c != u'\r' && c != u'\n' && c != u'\t')
            return false;
    }
    return true;
}

QString HostBaseUrl(const QString& host) {
    const bool scheme = host.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
                        host.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    QString url = scheme ? host : QStringLiteral("http://") + host;
    if (!url.endsWith(u'/'))
        url += u'/';
    return url;
}

QString SharedErrorText(const QString& answer) {
    if (answer == QLatin1String("account_is_locked"))
        return QCoreApplication::translate("Protocol", "用户已被锁定！");
    if (answer == QLatin1String("parameter_error"))
        return QCoreApplication::translate("Protocol", "参数错误！");
    if (answer == QLatin1String("login_error"))
        return QCoreApplication::translate("Protocol", "登录错误！");
    return QString();
}

QString WrongPasswordText() {
    return QCoreApplication::translate("Protocol", "登录错误：用户名或密码不正确！");
}

QString ProTypeText(const QString& type) {
    if (type == QLatin1String("0"))
        return QCoreApplication::translate("Protocol", "收短信");
    if (type == QLatin1String("1"))
        return QCoreApplication::translate("Protocol", "发短信");
    if (type == QLatin1String("2"))
        return QCoreApplication::translate("Protocol", "收发短信");
    return QCoreApplication::translate("Protocol", "未知类型");
}
