#pragma once

#include "favpro.h"
#include "serviceresult.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the service's answers, every action's in one place: what the request layer brought back in, the parsed
// answer or the failure with its reason out.

// What one action brought back: the answer's text, or why there is none.
struct TActionAnswer {
    QString text;
    THttpFailure failure = THttpFailure::None;
    long status = 0; // the HTTP status of an answer that came
};

// The account's figures ("getUserInfos").
struct TAccountFigures {
    QString user;
    int points = 0;
    double money = 0; // rounded to cents
    int maxNumbers = 0;
    bool operator==(const TAccountFigures&) const = default;
};

// One answer to "getprolist": the total of line 1 (0 when it is not a positive number) and the records of the
// later lines that have at least six fields, fields split at grave accents.
struct TProPage {
    int total = 0;
    QList<QStringList> records;
};

// Where an SMS sent from a number stands ("getSmsStatus").
enum class TDelivery { Pending, Delivered, Failed };

// An SMS is a few hundred characters at most: a longer text is cut to this many, with "…" at the cut, so that
// an answer of megabytes cannot stall what shows it.
inline constexpr qsizetype kSmsKeptChars = 4096;

// ---- the typed readers, one per action

// "loginIn": the session token.
TServiceResult<QString> ReadSignIn(const TActionAnswer& answer);
// "getUserInfos".
TServiceResult<TAccountFigures> ReadAccountFigures(const TActionAnswer& answer);
// "getfavpro": the favourite projects in the order of the answer (none for a count of 0).
TServiceResult<QList<TFavPro>> ReadFavourites(const TActionAnswer& answer);
// "getprolist".
TServiceResult<TProPage> ReadProjectPage(const TActionAnswer& answer);
// "getfavlist" and "setfav": the favourites text (",12,34,"; empty for "null", no favourites).
TServiceResult<QString> ReadFavouriteIds(const TActionAnswer& answer);
// "getinfo": the numbers handed out; the service's refusals ("no_data", "message|…") as service words.
TServiceResult<QStringList> ReadNumbers(const TActionAnswer& answer);
// "getVcodeAndHoldMobilenum": the SMS once it has come, none before.
TServiceResult<std::optional<QString>> ReadPoll(const TActionAnswer& answer);
// "ReleaseMobile".
TServiceResult<TDone> ReadRelease(const TActionAnswer& answer);
// "addIgnoreList": how many numbers were blacklisted.
TServiceResult<int> ReadBlacklist(const TActionAnswer& answer);
// "sendSms".
TServiceResult<TDone> ReadSendSms(const TActionAnswer& answer);
// "getSmsStatus".
TServiceResult<TDelivery> ReadDelivery(const TActionAnswer& answer);

// ---- the service's sentences, in one place: every window that says one of them says it in these words

// A sign-in the service answered without a session: its words when it sent any.
QString SignInRefusedText(const QString& words);
// "max_count_disable": the account holds as many numbers as it may.
QString NumberLimitText();
// "sendSms" not taken.
QString SmsRejectedText();
// The account figures could not be had: why, for the message box.
QString FiguresFailureText(const TServiceFailure& failure);

// ---- the pieces they are made of, for the pages that read the raw text

// A poll answer: true when the SMS has arrived (at least two fields once CR and LF are removed), with its text in
// sms (everything after the first "|"), cut to kSmsKeptChars.
bool ReadPollAnswer(const QString& sRtn, QString& sms);
// The "message|text" answer of a number request: true for that form, with the text in message.
bool ReadMessageAnswer(const QString& sRtn, QString& message);
// The favourites text of an answer "OK" + "|" + ids ("12,@34," gives ",12,34,"); none when the answer is not
// of that form.
std::optional<QString> FavListOf(const QString& answer);
// The project id is among the favourites text: "," + id + "," occurs in it.
bool IsFavourite(const QString& favList, const QString& id);
TProPage ReadProPage(const QString& answer);
// The price as the list shows it: a positive number rounded to cents in its shortest form, anything else as sent.
QString PriceText(const QString& field);
