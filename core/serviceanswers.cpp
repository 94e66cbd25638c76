/*
 * Turns the service's text answers into TServiceResult values. A transport failure or a shared
 * error word is checked first, then the words particular to each action, then the fields.
 * Unreadable answers become Malformed failures, with their first 200 characters kept. Refusals by
 * the service become ServiceWord failures carrying text for the user. Poll and delivery answers
 * that say "not yet" are results, not failures, so the task asks again.
 */
#include "serviceanswers.h"

#include "protocol.h"
#include "servicereach.h"
#include "textsplit.h"
#include "wirenumbers.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The text after the first "|"; when the fields were made by blanks alone, what the fields from the second on
// say (the form of the answer is kept, only its words are joined back as they were sent).
QString textAfterFirstBar(const QString& text, const QStringList& fields, qsizetype lastField) {
    // Example: "x|abc|def" gives "abc|def". The first bar is kept as the divider and the rest is
    // taken word for word.
    const qsizetype bar = text.indexOf(u'|');
    if (bar >= 0)
        return text.mid(bar + 1);
    // With lastField -1 every field from the second on is joined. With 1 only the second field is
    // taken.
    return fields.mid(1, lastField).join(QString());
}

QString cutToKept(const QString& text) {
    if (text.size() <= kSmsKeptChars)
        return text;
    qsizetype keep = kSmsKeptChars;
    // Cutting before a high surrogate keeps a surrogate pair from being split.
    if (text[keep - 1].isHighSurrogate())
        --keep; // never half a character
    // The cut text ends with an ellipsis to show text was dropped.
    return text.left(keep) + QChar(0x2026);
}

// What every action has in common: no answer, or one of the words the service answers to any action.
std::optional<TServiceFailure> commonFailure(const TActionAnswer& answer) {
    // A transport failure wins over any text that came with it.
    if (answer.failure != THttpFailure::None)
        return TServiceFailure::Transport(answer.failure, answer.status);
    if (const QString text = SharedErrorText(answer.text); !text.isEmpty())
        return TServiceFailure::Word(answer.text, text);
    return std::nullopt;
}

} // namespace

TServiceFailure TServiceFailure::Transport(THttpFailure why, long status) {
    TServiceFailure f;
    f.what = Kind::Transport;
    f.http = why;
    f.status = status;
    return f;
}

TServiceFailure TServiceFailure::Word(const QString& word, const QString& text) {
    TServiceFailure f;
    f.what = Kind::ServiceWord;
    f.word = word;
    f.text = text;
    return f;
}

TServiceFailure TServiceFailure::Malformed(const QString& answer, const QString& text) {
    TServiceFailure f;
    f.what = Kind::Malformed;
    // Only the first 200 characters of the answer are kept.
    f.word = answer.left(200);
    f.text = text;
    return f;
}

QString TServiceFailure::Message() const {
    switch (what) {
    case Kind::Transport:
        return FailureText(http, status);
    case Kind::ServiceWord:
        return text;
    case Kind::Malformed:
        break;
    }
    // A malformed answer with no text of its own shows the generic unrecognised-answer text.
    return text.isEmpty() ? FailureText(THttpFailure::Unrecognised) : text;
}

QString SignInRefusedText(const QString& words) {
    return words.isEmpty() ? QCoreApplication::translate("TServiceClient", "登录失败！")
                           : QCoreApplication::translate("TServiceClient", "登录失败：服务器回答“%1”").arg(words);
}

QString NumberLimitText() {
    return QCoreApplication::translate("TServiceClient",
                                       "已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取");
}

QString SmsRejectedText() {
    return QCoreApplication::translate("TServiceClient", "短信提交失败！");
}

QString FiguresFailureText(const TServiceFailure& failure) {
    return failure.kind() == TServiceFailure::Kind::Transport // why: no service, no answer...
               ? QCoreApplication::translate("TServiceClient", "获取用户信息发送了错误：%1").arg(failure.Message())
               : failure.Message();
}

TServiceResult<QString> ReadSignIn(const TActionAnswer& answer) {
    // Checked before the shared words, so "login_error" always gives the wrong-password text.
    if (answer.failure == THttpFailure::None && answer.text == QLatin1String("login_error"))
        return TServiceFailure::Word(answer.text, WrongPasswordText()); // the name or password here
    if (auto failure = commonFailure(answer))
        return *failure;
    const QStringList fields = DelimitedSplit(answer.text, u'|');
    // The session is the second field. A missing or empty one is a refusal.
    if (fields.size() < 2 || fields[1].isEmpty()) {
        // The service answered, but with no session: its own words say why.
        const QString words = answer.text.trimmed().left(200);
        // A blank answer has no words to show, so it counts as malformed.
        if (words.isEmpty())
            return TServiceFailure::Malformed(answer.text, SignInRefusedText(words));
        return TServiceFailure::Word(words, SignInRefusedText(words));
    }
    return fields[1];
}

TServiceResult<TAccountFigures> ReadAccountFigures(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    const QStringList fields = DelimitedSplit(answer.text, u';');
    if (fields.size() < 4)
        return TServiceFailure::Malformed(
            answer.text, QCoreApplication::translate("TServiceClient", "获取用户信息发送了错误，请重新登录！"));
    TAccountFigures figures;
    figures.user = fields[0];
    figures.points = WireInteger(fields[1]);
    // Rounded to whole cents. nearbyint sends a half to the even cent under the default rounding
    // mode.
    figures.money = std::nearbyint(WireDecimal(fields[2]) / 0.01) * 0.01; // half to even
    figures.maxNumbers = WireInteger(fields[3]);
    return figures;
}

TServiceResult<QList<TFavPro>> ReadFavourites(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    const QStringList lines = LineSplit(answer.text);
    // A first line that is not a count of zero or more makes the answer malformed.
    if (lines.isEmpty() || WireInteger(lines.first(), -1) < 0)
        return TServiceFailure::Malformed(answer.text);
    QList<TFavPro> projects;
    // A count of zero gives an empty list, whatever lines follow.
    if (WireInteger(lines.first()) <= 0)
        return projects;
    for (qsizetype n = 1; n < lines.size(); ++n) {
        if (lines[n].isEmpty())
            continue;
        const QStringList fields = SeparatorSplit(lines[n], u'`');
        // Rows with fewer than eight fields are skipped. Field 5 is not read.
        if (fields.size() < 8)
            continue;
        TFavPro pro;
        pro.PID = WireInteger(fields[0]);
        pro.PName = fields[1];
        pro.SetPUrl(fields[2]);
        pro.Cost = WireDecimal(fields[3]);
        pro.Protype = WireInteger(fields[4]);
        pro.Info = fields[6];
        pro.RecvMob = fields[7];
        projects.append(pro);
    }
    return projects;
}

TServiceResult<TProPage> ReadProjectPage(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    const QStringList lines = LineSplit(answer.text);
    // The same first-line check as for favourites. ReadProPage then splits the text again.
    if (lines.isEmpty() || WireInteger(lines.first(), -1) < 0)
        return TServiceFailure::Malformed(answer.text);
    return ReadProPage(answer.text);
}

TServiceResult<QString> ReadFavouriteIds(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    // "null" means no favourites, as an empty list.
    if (answer.text == QLatin1String("null"))
        return QString();
    if (const auto favourites = FavListOf(answer.text))
        return *favourites;
    return TServiceFailure::Malformed(answer.text);
}

TServiceResult<QStringList> ReadNumbers(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    // A "message|..." answer is checked before the fixed words, and its text goes to the user.
    if (QString message; ReadMessageAnswer(answer.text, message))
        return TServiceFailure::Word(QStringLiteral("message"), message);
    const QString& word = answer.text;
    if (word == QLatin1String("max_count_disable"))
        return TServiceFailure::Word(word, NumberLimitText());
    if (word == QLatin1String("no_data"))
        return TServiceFailure::Word(
            word, QCoreApplication::translate("TServiceClient",
                                              "此项目系统暂时缺号，请联系客服或者稍后再试，系统不定时更新号码! "));
    if (word == QLatin1String("mobile_notexists"))
        return TServiceFailure::Word(word, QCoreApplication::translate("TServiceClient", "指定的号码不存在于系统中！"));
    if (word == QLatin1String("mobile_busy"))
        return TServiceFailure::Word(word,
                                     QCoreApplication::translate("TServiceClient", "指定的号码繁忙，请稍后再试！！"));
    const QStringList fields = DelimitedSplit(answer.text, u'|');
    if (fields.size() < 2)
        return TServiceFailure::Malformed(
            answer.text, QCoreApplication::translate("TServiceClient", "获取号码发生了错误，请稍后再试！"));
    // Example: "a;b;|x" gives ["a", "b"]. The empty piece after the last ";" is dropped.
    QStringList numbers = DelimitedSplit(fields[0], u';');
    numbers.removeAll(QString());
    return numbers;
}

TServiceResult<std::optional<QString>> ReadPoll(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    if (QString sms; ReadPollAnswer(answer.text, sms))
        return std::optional<QString>(sms);
    // Only an answer with a bar is an SMS.
    return std::optional<QString>(); // "not_receive" and whatever else is no SMS: asked again
}

TServiceResult<TDone> ReadRelease(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    if (answer.text != QLatin1String("OK"))
        return TServiceFailure::Word(answer.text.left(200),
                                     QCoreApplication::translate("TServiceClient", "号码释放发生了错误！"));
    return TDone();
}

TServiceResult<int> ReadBlacklist(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    // A count below zero, with -1 as the fallback, is a refusal. Zero is a success.
    const int count = WireInteger(answer.text, -1);
    if (count < 0)
        return TServiceFailure::Word(answer.text.left(200),
                                     QCoreApplication::translate("TServiceClient", "加黑号码失败"));
    return count;
}

TServiceResult<TDone> ReadSendSms(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    if (answer.text != QLatin1String("OK"))
        return TServiceFailure::Word(answer.text.left(200), SmsRejectedText());
    return TDone();
}

TServiceResult<TDelivery> ReadDelivery(const TActionAnswer& answer) {
    if (auto failure = commonFailure(answer))
        return *failure;
    if (answer.text == QLatin1String("succ"))
        return TDelivery::Delivered;
    if (answer.text == QLatin1String("fail"))
        return TDelivery::Failed;
    return TDelivery::Pending; // "no_sms" and anything else: asked again
}

bool ReadPollAnswer(const QString& sRtn, QString& sms) {
    QString text = sRtn;
    // Line breaks are taken out before splitting, so an SMS spread over lines comes back as one
    // line.
    text.remove(u'\r');
    text.remove(u'\n');
    const QStringList fields = DelimitedSplit(text, u'|');
    if (fields.size() < 2)
        return false;
    sms = cutToKept(textAfterFirstBar(text, fields, -1));
    return true;
}

bool ReadMessageAnswer(const QString& sRtn, QString& message) {
    const QStringList fields = DelimitedSplit(sRtn, u'|');
    // The first field must be exactly "message".
    if (fields.size() < 2 || fields[0] != QLatin1String("message"))
        return false;
    message = textAfterFirstBar(sRtn, fields, 1);
    return true;
}

std::optional<QString> FavListOf(const QString& answer) {
    const QStringList lines = SeparatorSplit(answer, u'|');
    if (lines.size() < 2 || lines[0] != QLatin1String("OK"))
        return std::nullopt;
    // Example: "OK|3,17," gives ",3,17,". Each "@" is removed and a leading comma is added for
    // IsFavourite.
    return u',' + QString(lines[1]).remove(u'@');
}

bool IsFavourite(const QString& favList, const QString& id) {
    // Looks for ",id,", so "7" is not found in ",3,17,".
    return favList.contains(u',' + id + u',');
}

TProPage ReadProPage(const QString& answer) {
    TProPage page;
    const QStringList lines = LineSplit(answer);
    if (lines.isEmpty())
        return page;
    const int total = WireInteger(lines[0]);
    // A total of zero or less gives an empty page with no rows read.
    if (total <= 0)
        return page;
    page.total = total;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = SeparatorSplit(lines[i], u'`');
        // Rows with fewer than six fields are left out.
        if (fields.size() >= 6)
            page.records.append(std::move(fields));
    }
    return page;
}

QString PriceText(const QString& field) {
    const double value = WireDecimal(field.trimmed());
    // A value that is zero, negative or not a number leaves the field as it was sent.
    if (!(value > 0))
        return field;
    // Example: "3.125" gives 312.5 cents, which rounds to 312, shown as "3.12".
    const double cents = std::nearbyint(value * 100); // a half to the even neighbour
    // Fifteen significant digits hide the binary rest, so 312 cents shows as "3.12" and not as a
    // longer fraction.
    return QString::number(cents * 0.01, 'g', 15);
}
