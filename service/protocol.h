#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The wire form of the service's actions: addresses under BaseUrl + "http.aspx".

// The base address of a host of the host list: "https://host:port" entries keep their scheme (and are never asked
// over http), a bare "host:port" means http, as it always has; always ending in "/".
QString HostBaseUrl(const QString& host);

// The parameters of one action, in their order on the wire: name and value in the clear.
using TParams = QList<QPair<QString, QString>>;

// One value as it goes on the wire: its UTF-8 bytes percent-encoded, blanks as "%20".
QString EncodeValue(const QString& value);
// "name=value&name=value" with every value encoded on its own.
QString JoinParams(const TParams& params);

// "loginIn" carries only its own parameters; every other action also the account name and session token:
// base + "http.aspx?action=" + cmd + ["&uid=" + user + "&token=" + token] + "&" + parameters.
QString ActionUrl(const QString& baseUrl, const QString& cmd, const QString& user, const QString& token,
                  const TParams& params);

// Whether a response can be an answer of the service at all, which answers plain text: a 2xx status, not
// declared as HTML, not a markup page (first non-blank character "<"), no control characters but CR, LF and TAB.
// A captive portal, a proxy's error page or binary junk fails this and counts as a failed request.
bool IsServiceAnswer(long status, const QByteArray& contentType, const QString& body);

// The message of a shared error word ("account_is_locked", "parameter_error", "login_error"), compared exactly;
// empty for any other answer.
QString SharedErrorText(const QString& answer);
// What "login_error" means in the answer to a sign-in: the name or the password.
QString WrongPasswordText();

// The name of a project type as the client shows it: "收短信", "发短信", "收发短信" for "0", "1", "2" (compared
// exactly), "未知类型" for anything else.
QString ProTypeText(const QString& type);
