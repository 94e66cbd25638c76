#pragma once

#include "serviceconfig.h"

#include <QList>
#include <QMultiMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <string>

class Database;
class KeloService;
class Listener;

// A clock that moves only when the test says so.
class ManualClock {
public:
    ManualClock();
    ServiceClock clock() const;
    void advanceSeconds(int seconds);

private:
    std::shared_ptr<std::atomic<qint64>> now_;
};

struct HttpReply {
    int status = 0; // 0: no answer at all
    QString body;
    QString location;
    QString setCookie; // the first Set-Cookie
    QStringList setCookies;
    // Every header of the answer, names in lower case.
    QMultiMap<QString, QString> headers;
    QString contentType;
    qint64 contentLength = -1;
};

// The client's pipeline encoding of a whole address: blanks, controls, non-ASCII and " ` * < > % { } | \ ^ [ ]
// as UTF-8 percent escapes; & = + stay as they are.
QString PipelineEncode(const QString& address);

// A kelo-service in this process on 127.0.0.1 with a port of its own, a database in a temporary folder, a
// manual clock, SMS delivered at once and no waits unless the test's config says otherwise.
class TestService {
public:
    explicit TestService(bool demo = true, const std::function<void(ServiceConfig&)>& tune = {});
    ~TestService();

    Database& db();
    ManualClock& clock() { return clock_; }
    int port() const { return port_; }
    QString folder() const { return dir_.path(); }

    // Sends the path and query exactly as given.
    HttpReply get(const std::string& target, const QString& cookie = QString()) const;
    HttpReply post(const std::string& path, const QList<QPair<QString, QString>>& form,
                   const QString& cookie = QString()) const;
    // The answer of an action in form B: user and token escaped on their own as the client does, the parameters
    // encoded as a whole.
    QString action(const QString& token, const QString& action, const QString& parameters = QString(),
                   const QString& user = QStringLiteral("demo")) const;
    // A fresh token, or empty when the login is refused; each value escaped on its own as the client does.
    QString login(const QString& user = QStringLiteral("demo"),
                  const QString& password = QStringLiteral("demo123")) const;
    // A GET, or with a form a POST, with these request headers.
    HttpReply request(const std::string& target, const QList<QPair<QString, QString>>& form,
                      const QList<QPair<QString, QString>>& headers) const;
    // A request from another loopback address (127.0.0.2, 127.0.0.3, ...) on a connection of its own; a form
    // body makes it a POST. Status and body only.
    HttpReply requestFrom(const QString& address, const std::string& target,
                          const QList<QPair<QString, QString>>& form = {}, const QString& cookie = QString()) const;
    // What a browser holds after opening a page with a form: its cookies ("kelo_form=..." for the sign-in and
    // registration forms, else the cookie given) and the form's token.
    struct FormStart {
        QString cookie;
        QString token;
    };
    FormStart formStart(const std::string& path, const QString& cookie = QString()) const;
    // The form with the token of a freshly opened page added.
    QList<QPair<QString, QString>> withToken(const QList<QPair<QString, QString>>& form, const FormStart& start) const;
    // login() from another loopback address.
    QString loginFrom(const QString& address, const QString& user = QStringLiteral("demo"),
                      const QString& password = QStringLiteral("demo123")) const;
    qint64 addAccount(const QString& name, const QString& password, qint64 balanceCents, int maxNumbers,
                      bool locked = false);
    // The session cookie ("kelo_session=...") of a signed-in browser.
    QString browserSession(const QString& user = QStringLiteral("demo"),
                           const QString& password = QStringLiteral("demo123")) const;

private:
    QTemporaryDir dir_;
    ManualClock clock_;
    ServiceConfig config_;
    std::unique_ptr<Database> db_;
    std::unique_ptr<KeloService> service_;
    std::unique_ptr<Listener> listener_;
    int port_ = -1;
};
