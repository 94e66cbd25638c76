#pragma once

#include "gethttp.h"
#include "protocol.h"
#include "serviceanswers.h"
#include "servicerequest.h"

#include <QObject>
#include <QPointer>

#include <functional>

class TSession;

// What a number request asks for ("getinfo").
struct TNumberRequest {
    qint32 pid = 0;
    bool lock = false; // keep the numbers for more than one SMS each
    int size = 1;      // how many numbers
    QString mobile;    // one number named, or empty
    int carrier = 0;   // 0 any, else the carrier's index
};

// What a project page asks for ("getprolist").
struct TProjectQuery {
    int pageSize = 15;
    int page = 1;
    int type = 0; // 0 every type, else the type + 1
    QString key;  // part of the name
    bool favourites = false;
};

// The service's actions, one call each, for the session it is given. Every call goes through the one request
// engine (StartAction), under the one request limit on the program's clock, and ends in exactly one call of done
// on the main thread with the parsed answer or the failure and its reason, unless it was cancelled or the client
// has gone. The sign-in and the account figures also update the session.
class TServiceClient final : public QObject {
    Q_OBJECT
public:
    template <typename T> using TDoneFn = std::function<void(const TServiceResult<T>& result)>;

    explicit TServiceClient(TSession& session, QObject* parent = nullptr);

    TSession& Session() const { return session; }

    // "loginIn": the token, also kept in the session as signed in.
    TServiceCall SignIn(const QString& user, const QString& password, TDoneFn<QString> done);
    // "getUserInfos": also kept in the session.
    TServiceCall AccountFigures(TDoneFn<TAccountFigures> done);
    // "getfavpro": all favourites (key empty), or those whose name holds key.
    TServiceCall Favourites(const QString& key, TDoneFn<QList<TFavPro>> done);
    TServiceCall ProjectPage(const TProjectQuery& query, TDoneFn<TProPage> done);
    TServiceCall FavouriteIds(TDoneFn<QString> done);
    // "setfav": adds (or with remove, takes away) the projects ids ("12,34") to the favourites.
    TServiceCall SetFavourites(const QString& ids, bool remove, TDoneFn<QString> done);
    TServiceCall TakeNumbers(const TNumberRequest& request, TDoneFn<QStringList> done);
    TServiceCall Poll(const QString& pid, const QString& mobile, TDoneFn<std::optional<QString>> done);
    // "ReleaseMobile": one number, or every number of the account (mobile empty).
    TServiceCall Release(const QString& mobile, TDoneFn<TDone> done);
    TServiceCall Blacklist(const QString& pid, const QString& mobiles, TDoneFn<int> done);
    TServiceCall SendSms(const QString& pid, const QString& mobile, const QString& recipient, const QString& text,
                         TDoneFn<TDone> done);
    TServiceCall DeliveryState(const QString& pid, const QString& mobile, TDoneFn<TDelivery> done);

private:
    template <typename T>
    TServiceCall Send(const QString& cmd, const TParams& params, TServiceResult<T> (*read)(const TActionAnswer&),
                      TDoneFn<T> done);

    TSession& session;
};
