#pragma once

#include "serviceanswers.h"
#include "servicerequest.h"
#include "session.h"

#include <QObject>
#include <QStringList>

// One client's session with the service: the hosts it may use and the one in use, who is signed in with which
// token, and the account's figures. Whatever talks to the service is handed the session it works for.
class TSession final : public QObject {
    Q_OBJECT
public:
    explicit TSession(QObject* parent = nullptr);

    // The host list, asked in its order ("host:port" or with a scheme); the first becomes the host in use.
    void SetHosts(const QStringList& hosts);
    QStringList Hosts() const { return hosts; }
    // The host in use, as its base address ("https://host:port/"); empty before a host is known.
    QString BaseUrl() const { return baseUrl; }
    void UseHost(const QString& host);
    // Moves to the next host of the list that may follow the one in use: once an https host has been used no plain
    // one after it is, so a refused certificate never sends the session to clear text. False when none is left.
    bool FailOver();

    // The account: name, password in memory, token and figures.
    TUserInfo& Account() { return account; }
    const TUserInfo& Account() const { return account; }
    QString User() const { return account.user; }
    QString Token() const { return account.token; }
    bool SignedIn() const { return !account.token.isEmpty(); }
    void SetSignedIn(const QString& user, const QString& token);
    // Forgets the token and the figures (the name stays, as the login window shows it again).
    void SignOut();

    void SetFigures(const TAccountFigures& figures);
    bool HasFigures() const { return figuresKnown; }

    // Where this session's actions go.
    TActionTarget Target() const { return {baseUrl, account.user, account.token}; }

Q_SIGNALS:
    void HostChanged(const QString& baseUrl);
    void SignedInChanged(bool signedIn);
    void FiguresChanged();

private:
    QStringList hosts;
    QString host;
    QString baseUrl;
    TUserInfo account;
    bool figuresKnown = false;
};
