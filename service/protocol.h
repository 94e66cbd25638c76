#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The wire form of the service's actions: addresses under BaseUrl + "http.aspx".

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

// The message of a shared error word ("account_is_locked", "parameter_error", "login_error"), compared exactly;
// empty for any other answer.
QString SharedErrorText(const QString& answer);
