/*
 * Dispatches each client action to its handler and answers in plain text. Answer handles loginIn
 * separately because it carries a password rather than a token. Every other action is looked up in
 * handlers_, its uid and token are resolved to an account inside one transaction, deliveries are
 * caught up to the current clock, and the handler then runs with a Call holding the parameters,
 * the account and that time. The number and sending handlers share chargeOnce to take a lease's
 * project price, which skips a lease already marked charged.
 */
#include "actions.h"

#include "database.h"
#include "leases.h"
#include "money.h"
#include "projects.h"
#include "secrets.h"

// Keys are matched exactly, case included, so an action spelled any other way gets
// parameter_error.
Actions::Actions(Database& db, const ServiceConfig& config, SignInGuard& guard)
    : db_(db), config_(config), guard_(guard),
      delivery_(config), handlers_{{QStringLiteral("getUserInfos"), &Actions::getUserInfos},
                                   {QStringLiteral("getfavpro"), &Actions::getfavpro},
                                   {QStringLiteral("getfavlist"), &Actions::getfavlist},
                                   {QStringLiteral("setfav"), &Actions::setfav},
                                   {QStringLiteral("getprolist"), &Actions::getprolist},
                                   {QStringLiteral("getinfo"), &Actions::getinfo},
                                   {QStringLiteral("ReleaseMobile"), &Actions::ReleaseMobile},
                                   {QStringLiteral("addIgnoreList"), &Actions::addIgnoreList},
                                   {QStringLiteral("getVcodeAndHoldMobilenum"), &Actions::getVcodeAndHoldMobilenum},
                                   {QStringLiteral("sendSms"), &Actions::sendSms},
                                   {QStringLiteral("getSmsStatus"), &Actions::getSmsStatus}} {}

QString Actions::Answer(const WireParams& params, const QString& address) {
    const QString action = params.text("action");
    if (action == u"loginIn")
        return loginIn(params, address);
    const auto handler = handlers_.find(action);
    // has() tests presence only, so an empty uid or token still goes on to the token lookup.
    if (handler == handlers_.end() || !params.has("uid") || !params.has("token"))
        return QString::fromLatin1(Wire::kParameterError);

    // Read once so the catch-up and the handler work with the same time.
    const qint64 now = config_.clock();
    // The lookup, the catch-up and the handler's writes share this transaction; each early return
    // below skips commit.
    Transaction tx(db_);
    const std::optional<Account> account = Accounts::ByToken(db_, params.text("uid"), params.text("token"));
    if (!account)
        return QString::fromLatin1(Wire::kLoginError);
    if (account->locked)
        return QString::fromLatin1(Wire::kAccountLocked);
    // Runs ahead of the handler and in the same transaction, so the handler sees what it changed.
    delivery_.Catchup(db_, now);
    const QString answer = (this->*handler->second)(Call{params, *account, now});
    tx.commit();
    return answer;
}

QString Actions::loginIn(const WireParams& params, const QString& address) {
    const QString name = params.text("uid");
    const QString password = params.text("pwd");
    if (!params.has("uid") || !params.has("pwd"))
        return QString::fromLatin1(Wire::kParameterError);
    // The guard is asked before the costly Authenticate, and a refusal answers the same word as a
    // wrong password.
    if (guard_.Refused(name, address))
        return QString::fromLatin1(Wire::kLoginError);

    const std::optional<Account> account = Accounts::Authenticate(db_, name, password);
    if (!account) {
        guard_.Failed(name, address);
        return QString::fromLatin1(Wire::kLoginError);
    }
    // A correct password counts as a success for the guard even when the account turns out to be
    // locked.
    guard_.Succeeded(name, address);
    if (account->locked)
        return QString::fromLatin1(Wire::kAccountLocked);

    // The token is issued only after the password matched, in a transaction of its own; the answer
    // is "OK|" followed by it.
    Transaction tx(db_);
    const QString token = Accounts::IssueToken(db_, account->id, config_.clock());
    tx.commit();
    return QStringLiteral("OK|") + token;
}

QString Actions::getUserInfos(const Call& call) {
    const Account& a = call.account;
    // One arg() call: a name may hold "%4", which a later arg() would fill in.
    return QStringLiteral("%1;%2;%3;%4")
        .arg(a.name, QString::number(a.points), MoneyText(a.balance), QString::number(a.maxNumbers));
}

// A missing project or a price of zero or less changes no balance, but the lease is still marked
// charged, so a later call never charges it.
void Actions::chargeOnce(const Call& call, qint64 leaseId, qint64 projectId, bool charged, const QString& number) {
    if (charged)
        return;
    const std::optional<Project> project = Projects::ById(db_, projectId);
    if (project && project->price > 0) {
        Accounts::ChangeBalance(db_, call.account.id, -project->price,
                                QStringLiteral("号码%1 项目%2（%3）").arg(number).arg(project->id).arg(project->name),
                                call.now);
    }
    Leases::MarkCharged(db_, leaseId);
}
