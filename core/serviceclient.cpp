/*
 * Turns each service action into one request. Each public call names the command and its
 * parameters, and Send starts it through StartAction on the session's target. When the exchange
 * ends, the action's reader turns the text, the failure reason and the HTTP status into a typed
 * result that goes to done. The sign-in and the account figures store a successful result in the
 * session before done runs, so done already sees it. The caller gets back a TServiceCall that
 * wraps the started worker.
 */
#include "serviceclient.h"

#include "clientsession.h"

TServiceClient::TServiceClient(TSession& session, QObject* parent) : QObject(parent), session(session) {}

// Send is defined only in this file, so only the calls below can use it, and they instantiate it
// for each result type. The reader is a plain function pointer, so each action's parsing stays in
// its own Read function.
template <typename T>
TServiceCall TServiceClient::Send(const QString& cmd, const TParams& params,
                                  TServiceResult<T> (*read)(const TActionAnswer&), TDoneFn<T> done) {
    TGetHttp* worker = StartAction(session.Target(), cmd, params, this,
                                   [read, done = std::move(done)](TGetHttp* ended, const QString& sRtn) {
                                       // The answer is built from the ended worker when it ends,
                                       // in TActionAnswer's field order: text, failure reason,
                                       // HTTP status.
                                       done(read({sRtn, ended->Failure(), ended->Status()}));
                                   });
    return TServiceCall(worker);
}

// user is captured by value because the callback runs after this call has returned, when the
// referenced argument may be gone.
TServiceCall TServiceClient::SignIn(const QString& user, const QString& password, TDoneFn<QString> done) {
    return Send<QString>(QStringLiteral("loginIn"), {{QStringLiteral("uid"), user}, {QStringLiteral("pwd"), password}},
                         ReadSignIn, [this, user, done = std::move(done)](const TServiceResult<QString>& result) {
                             // The session changes only on success and before done, so a failed
                             // sign-in leaves it as it was.
                             if (result.Ok())
                                 session.SetSignedIn(user, result.Value());
                             done(result);
                         });
}

TServiceCall TServiceClient::AccountFigures(TDoneFn<TAccountFigures> done) {
    return Send<TAccountFigures>(QStringLiteral("getUserInfos"), {}, ReadAccountFigures,
                                 [this, done = std::move(done)](const TServiceResult<TAccountFigures>& result) {
                                     // Same order as the sign-in: the figures are in the session
                                     // before done runs.
                                     if (result.Ok())
                                         session.SetFigures(result.Value());
                                     done(result);
                                 });
}

// type tells the service whether to filter: "0" with an empty key lists every favourite, "1"
// filters by the key. The key parameter is sent either way.
TServiceCall TServiceClient::Favourites(const QString& key, TDoneFn<QList<TFavPro>> done) {
    return Send<QList<TFavPro>>(QStringLiteral("getfavpro"),
                                {{QStringLiteral("type"), key.isEmpty() ? QStringLiteral("0") : QStringLiteral("1")},
                                 {QStringLiteral("key"), key}},
                                ReadFavourites, std::move(done));
}

// Every field goes out as text. A default query sends pagesize=15, ipageno=1, protype=0, an empty
// keystr and favtype=0.
TServiceCall TServiceClient::ProjectPage(const TProjectQuery& query, TDoneFn<TProPage> done) {
    return Send<TProPage>(QStringLiteral("getprolist"),
                          {{QStringLiteral("pagesize"), QString::number(query.pageSize)},
                           {QStringLiteral("ipageno"), QString::number(query.page)},
                           {QStringLiteral("protype"), QString::number(query.type)},
                           {QStringLiteral("keystr"), query.key},
                           {QStringLiteral("favtype"), query.favourites ? QStringLiteral("1") : QStringLiteral("0")}},
                          ReadProjectPage, std::move(done));
}

TServiceCall TServiceClient::FavouriteIds(TDoneFn<QString> done) {
    return Send<QString>(QStringLiteral("getfavlist"), {}, ReadFavouriteIds, std::move(done));
}

// favtype "1" removes the ids and "0" adds them. The answer is read like getfavlist's, so done
// gets the favourites text that comes back.
TServiceCall TServiceClient::SetFavourites(const QString& ids, bool remove, TDoneFn<QString> done) {
    return Send<QString>(
        QStringLiteral("setfav"),
        {{QStringLiteral("favtype"), remove ? QStringLiteral("1") : QStringLiteral("0")}, {QStringLiteral("pid"), ids}},
        ReadFavouriteIds, std::move(done));
}

// A named mobile always asks for one number: with mobile set and size 5, the service still gets
// size=1. request.size is sent only when mobile is empty.
TServiceCall TServiceClient::TakeNumbers(const TNumberRequest& request, TDoneFn<QStringList> done) {
    return Send<QStringList>(QStringLiteral("getinfo"),
                             {{QStringLiteral("pid"), QString::number(request.pid)},
                              {QStringLiteral("lock"), request.lock ? QStringLiteral("1") : QStringLiteral("0")},
                              {QStringLiteral("size"), QString::number(request.mobile.isEmpty() ? request.size : 1)},
                              {QStringLiteral("mobile"), request.mobile},
                              {QStringLiteral("cr"), QString::number(request.carrier)}},
                             ReadNumbers, std::move(done));
}

TServiceCall TServiceClient::Poll(const QString& pid, const QString& mobile, TDoneFn<std::optional<QString>> done) {
    return Send<std::optional<QString>>(QStringLiteral("getVcodeAndHoldMobilenum"),
                                        {{QStringLiteral("pid"), pid}, {QStringLiteral("mobile"), mobile}}, ReadPoll,
                                        std::move(done));
}

TServiceCall TServiceClient::Release(const QString& mobile, TDoneFn<TDone> done) {
    return Send<TDone>(QStringLiteral("ReleaseMobile"), {{QStringLiteral("mobile"), mobile}}, ReadRelease,
                       std::move(done));
}

TServiceCall TServiceClient::Blacklist(const QString& pid, const QString& mobiles, TDoneFn<int> done) {
    return Send<int>(QStringLiteral("addIgnoreList"),
                     {{QStringLiteral("pid"), pid}, {QStringLiteral("mobiles"), mobiles}}, ReadBlacklist,
                     std::move(done));
}

TServiceCall TServiceClient::SendSms(const QString& pid, const QString& mobile, const QString& recipient,
                                     const QString& text, TDoneFn<TDone> done) {
    // The content goes through the per-value escaping only: its UTF-8 bytes percent-encoded, blanks as %20.
    return Send<TDone>(QStringLiteral("sendSms"),
                       {{QStringLiteral("pid"), pid},
                        {QStringLiteral("mobile"), mobile},
                        {QStringLiteral("recv"), recipient},
                        {QStringLiteral("content"), text}},
                       ReadSendSms, std::move(done));
}

// The reader maps the service's answer to Pending, Delivered or Failed, or to a failure.
TServiceCall TServiceClient::DeliveryState(const QString& pid, const QString& mobile, TDoneFn<TDelivery> done) {
    return Send<TDelivery>(QStringLiteral("getSmsStatus"),
                           {{QStringLiteral("pid"), pid}, {QStringLiteral("mobile"), mobile}}, ReadDelivery,
                           std::move(done));
}
