#pragma once

#include "accounts.h"
#include "delivery.h"
#include "serviceconfig.h"
#include "signinguard.h"
#include "wireparams.h"

#include <QString>

#include <map>

class Database;

// The answers of "http.aspx": one handler per action, each answering in the client's plain-text grammar.
class Actions {
public:
    Actions(Database& db, const ServiceConfig& config, SignInGuard& guard);

    // address: the client's, for the sign-in guard.
    QString Answer(const WireParams& params, const QString& address);

private:
    // One signed-in request: the handler runs inside its transaction.
    struct Call {
        const WireParams& params;
        const Account& account;
        qint64 now;
    };
    using Handler = QString (Actions::*)(const Call&);

    QString loginIn(const WireParams& params, const QString& address);
    QString getUserInfos(const Call& call);
    QString getfavpro(const Call& call);
    QString getfavlist(const Call& call);
    QString setfav(const Call& call);
    QString getprolist(const Call& call);
    QString getinfo(const Call& call);
    QString ReleaseMobile(const Call& call);
    QString addIgnoreList(const Call& call);
    QString getVcodeAndHoldMobilenum(const Call& call);
    QString sendSms(const Call& call);
    QString getSmsStatus(const Call& call);

    // Charges the lease's project price unless it was charged already.
    void chargeOnce(const Call& call, qint64 leaseId, qint64 projectId, bool charged, const QString& number);

    Database& db_;
    const ServiceConfig& config_;
    SignInGuard& guard_;
    Delivery delivery_;
    std::map<QString, Handler> handlers_;
};
