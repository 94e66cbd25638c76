/*
 * Checks TServiceClient against ScriptedServer over loopback, one table row per action and
 * outcome. call maps an action name onto the matching typed client method with fixed arguments,
 * and keep turns that method's typed result into an Ended record holding either text or a failure,
 * so one test body can check every action. answers covers how each answer or broken exchange is
 * classified, and wireForm covers the exact request target each call sends. The remaining tests
 * cover the session's sign-in state, cancelling a call and the order of fail-over between hosts.
 * Request limits run on RecordingPlatform's clock, while loopback exchanges are awaited with QTRY_
 * timeouts.
 */
#include "clientsession.h"
#include "clockstep.h"
#include "recordingplatform.h"
#include "scriptedserver.h"
#include "serviceclient.h"
#include "sessionscope.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// The typed client of the service against a scripted loopback service: for every action, what each kind of answer
// and each failure of the exchange ends in, and what goes on the wire.
class TestServiceClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Every wrong-certificate row needs the test CA's files, so an unusable CA stops the whole
    // case before any row runs.
    void initTestCase() { QVERIFY(ca.valid()); }
    void answers_data();
    void answers();
    void wireForm_data();
    void wireForm();
    void sessionFollowsSignIn();
    void cancelledCallEndsSilently();
    void failOver_data();
    void failOver();

private:
    // Supplies the self-signed certificate and key served in wrong-certificate rows.
    const TestCa ca;
};

namespace {

// How a row's request reaches a server: a scripted answer, a host that refuses connections, a held
// answer that never comes, or TLS with a self-signed certificate.
enum class Transport { Scripted, Refused, Silent, WrongCertificate };

// The twelve actions the client speaks; answers_data gives each of them the shared failure rows.
const QStringList kActions{QStringLiteral("loginIn"),       QStringLiteral("getUserInfos"),
                           QStringLiteral("getfavpro"),     QStringLiteral("getprolist"),
                           QStringLiteral("getfavlist"),    QStringLiteral("setfav"),
                           QStringLiteral("getinfo"),       QStringLiteral("getVcodeAndHoldMobilenum"),
                           QStringLiteral("ReleaseMobile"), QStringLiteral("addIgnoreList"),
                           QStringLiteral("sendSms"),       QStringLiteral("getSmsStatus")};

// One ended call, whatever its action: ok with its value written as text, or its failure.
struct Ended {
    // Set once the callback has run; cancelledCallEndsSilently relies on it staying false.
    bool done = false;
    bool ok = false;
    QString value;
    std::optional<TServiceFailure> failure;
};

// Builds a done callback that records the outcome in ended, turning the value into text; ended is
// captured by reference, so it must outlive the call.
template <typename T> TServiceClient::TDoneFn<T> keep(Ended& ended, std::function<QString(const T&)> text) {
    return [&ended, text](const TServiceResult<T>& result) {
        ended.done = true;
        ended.ok = result.Ok();
        if (result.Ok())
            ended.value = text(result.Value());
        else
            ended.failure = result.Failure();
    };
}

// Actions that answer only OK carry no value, so they record the fixed text done.
QString doneText(const TDone&) {
    return QStringLiteral("done");
}

// Sends action with fixed parameters.
TServiceCall call(TServiceClient& client, const QString& action, Ended& ended) {
    // These fixed arguments are what wireForm_data's targets encode; for example, the space and
    // the ampersand in the sign-in name and password come out as %20 and %26.
    if (action == QLatin1String("loginIn"))
        return client.SignIn(QStringLiteral("张 san"), QStringLiteral("p&w"),
                             keep<QString>(ended, [](const QString& token) { return token; }));
    if (action == QLatin1String("getUserInfos"))
        return client.AccountFigures(keep<TAccountFigures>(ended, [](const TAccountFigures& f) {
            // Money is written with two decimals, so the answer 100.005 in answers_data prints as
            // 100.00.
            return QStringLiteral("%1;%2;%3;%4").arg(f.user).arg(f.points).arg(f.money, 0, 'f', 2).arg(f.maxNumbers);
        }));
    if (action == QLatin1String("getfavpro"))
        return client.Favourites(QStringLiteral("淘"), keep<QList<TFavPro>>(ended, [](const QList<TFavPro>& list) {
                                     QStringList out;
                                     // Each project is written as PID:PName:Protype:RecvMob:PUrl,
                                     // and the projects are joined by commas.
                                     for (const TFavPro& p : list)
                                         out << QStringLiteral("%1:%2:%3:%4:%5")
                                                    .arg(p.PID)
                                                    .arg(p.PName)
                                                    .arg(p.Protype)
                                                    .arg(p.RecvMob, p.PUrl());
                                     return out.join(u',');
                                 }));
    if (action == QLatin1String("getprolist"))
        return client.ProjectPage({15, 2, 1, QStringLiteral("a&b"), true}, keep<TProPage>(ended, [](const TProPage& p) {
                                      return QStringLiteral("%1/%2").arg(p.total).arg(p.records.size());
                                  }));
    if (action == QLatin1String("getfavlist"))
        return client.FavouriteIds(keep<QString>(ended, [](const QString& ids) { return ids; }));
    if (action == QLatin1String("setfav"))
        return client.SetFavourites(QStringLiteral("12,34"), true,
                                    keep<QString>(ended, [](const QString& ids) { return ids; }));
    if (action == QLatin1String("getinfo"))
        return client.TakeNumbers({7, true, 3, QString(), 2}, keep<QStringList>(ended, [](const QStringList& numbers) {
                                      return numbers.join(u';');
                                  }));
    if (action == QLatin1String("getVcodeAndHoldMobilenum"))
        return client.Poll(QStringLiteral("7"), QStringLiteral("13800000001"),
                           keep<std::optional<QString>>(ended, [](const std::optional<QString>& sms) {
                               // A poll answer without SMS is recorded as none.
                               return sms ? QStringLiteral("sms:") + *sms : QStringLiteral("none");
                           }));
    if (action == QLatin1String("ReleaseMobile"))
        return client.Release(QStringLiteral("13800000001"), keep<TDone>(ended, doneText));
    if (action == QLatin1String("addIgnoreList"))
        return client.Blacklist(QStringLiteral("7"), QStringLiteral("13800000001"),
                                keep<int>(ended, [](int count) { return QString::number(count); }));
    if (action == QLatin1String("sendSms"))
        return client.SendSms(QStringLiteral("7"), QStringLiteral("13800000001"), QStringLiteral("10086"),
                              QStringLiteral("退订 a+b"), keep<TDone>(ended, doneText));
    // Any other name ends up here; in kActions that is only getSmsStatus.
    return client.DeliveryState(QStringLiteral("7"), QStringLiteral("13800000001"),
                                keep<TDelivery>(ended, [](TDelivery d) {
                                    return d == TDelivery::Delivered ? QStringLiteral("delivered")
                                           : d == TDelivery::Failed  ? QStringLiteral("failed")
                                                                     : QStringLiteral("pending");
                                }));
}

} // namespace

// Registered so the data columns can hold these types.
Q_DECLARE_METATYPE(Transport)
Q_DECLARE_METATYPE(THttpFailure)
Q_DECLARE_METATYPE(TServiceFailure::Kind)

void TestServiceClient::answers_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("value");              // when ok
    QTest::addColumn<TServiceFailure::Kind>("kind"); // else
    QTest::addColumn<THttpFailure>("http");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("message");

    // The content type every scripted answer uses unless a row gives its own.
    const QByteArray plain = "text/plain; charset=utf-8";
    using K = TServiceFailure::Kind;
    // A row the service answers well; the kind and HTTP columns are only fillers, since answers()
    // returns before reading them.
    const auto answered = [&](const QString& action, const char* name, const QByteArray& body, const QString& value) {
        QTest::addRow("%s %s", qPrintable(action), name)
            << action << Transport::Scripted << body << 200 << plain << true << value << K::Transport
            << THttpFailure::None << QString() << QString();
    };
    // A row answered with status 200 whose body the client rejects, either as a service word or as
    // malformed.
    const auto refused = [&](const QString& action, const char* name, const QByteArray& body, K kind,
                             const QString& word, const QString& message) {
        QTest::addRow("%s %s", qPrintable(action), name)
            << action << Transport::Scripted << body << 200 << plain << false << QString() << kind << THttpFailure::None
            << word << message;
    };

    // What every action shares: the failures of the exchange and the service's shared words.
    for (const QString& action : kActions) {
        // A row where the exchange itself fails, so the kind is Transport and only the HTTP
        // failure and the message tell the cases apart.
        const auto failed = [&](const char* name, Transport t, const QByteArray& body, int status,
                                const QByteArray& type, THttpFailure http, const QString& message) {
            QTest::addRow("%s %s", qPrintable(action), name)
                << action << t << body << status << type << false << QString() << K::Transport << http << QString()
                << message;
        };
        failed("refused", Transport::Refused, {}, 200, plain, THttpFailure::CannotConnect,
               QStringLiteral("无法连接服务器"));
        failed("silent host", Transport::Silent, {}, 200, plain, THttpFailure::TimedOut,
               QStringLiteral("服务器没有应答"));
        failed("wrong certificate", Transport::WrongCertificate, {}, 200, plain, THttpFailure::Certificate,
               QStringLiteral("服务器证书无效"));
        // A well-formed body still fails under status 500.
        failed("HTTP 500", Transport::Scripted, "OK", 500, plain, THttpFailure::HttpStatus,
               QStringLiteral("服务器出错（HTTP 500）"));
        // An HTML page at status 200 counts as unrecognised, not as an answer.
        failed("a portal's page", Transport::Scripted, "<html>sign in to the wifi</html>", 200, "text/html",
               THttpFailure::Unrecognised, QStringLiteral("服务器的应答无法识别"));
        // loginIn is left out here because it maps login_error to its own message below.
        if (action != QLatin1String("loginIn"))
            refused(action, "expired session", "login_error", K::ServiceWord, QStringLiteral("login_error"),
                    QStringLiteral("登录错误！"));
        refused(action, "locked account", "account_is_locked", K::ServiceWord, QStringLiteral("account_is_locked"),
                QStringLiteral("用户已被锁定！"));
        refused(action, "parameter error", "parameter_error", K::ServiceWord, QStringLiteral("parameter_error"),
                QStringLiteral("参数错误！"));
    }

    // Each action's own answers.
    answered(QStringLiteral("loginIn"), "token", "OK|tok42", QStringLiteral("tok42"));
    refused(QStringLiteral("loginIn"), "wrong password", "login_error", K::ServiceWord, QStringLiteral("login_error"),
            QStringLiteral("登录错误：用户名或密码不正确！"));
    // An unknown answer to loginIn becomes the failure's word and is quoted inside its message.
    refused(QStringLiteral("loginIn"), "the service's words", "账号已停用", K::ServiceWord,
            QStringLiteral("账号已停用"), QStringLiteral("登录失败：服务器回答“账号已停用”"));
    // An empty body is malformed and carries no word.
    refused(QStringLiteral("loginIn"), "empty", "", K::Malformed, QString(), QStringLiteral("登录失败！"));

    answered(QStringLiteral("getUserInfos"), "figures", "demo;3;100.005;10", QStringLiteral("demo;3;100.00;10"));
    // Three fields instead of four are malformed, and the whole body is kept as the word.
    refused(QStringLiteral("getUserInfos"), "too few fields", "demo;3;100", K::Malformed, QStringLiteral("demo;3;100"),
            QStringLiteral("获取用户信息发送了错误，请重新登录！"));

    answered(QStringLiteral("getfavpro"), "two projects",
             "2\n1`淘宝`www.taobao.com`0.5`0`x`说明`-\n2`发信`http://a.b`1`2`x`说明`10086,10010\nshort`line",
             QStringLiteral("1:淘宝:0:-:http://www.taobao.com,2:发信:2:10086,10010:http://a.b"));
    answered(QStringLiteral("getfavpro"), "none", "0", QString());
    refused(QStringLiteral("getfavpro"), "not a count", "what", K::Malformed, QStringLiteral("what"),
            QStringLiteral("服务器的应答无法识别"));

    // The first line gives the total, 31, while the page holds two records, the second of which
    // has one field fewer.
    answered(QStringLiteral("getprolist"), "a page", "31\n1`a`u`1`0`1`0\n2`b`u`1`0`1", QStringLiteral("31/2"));
    answered(QStringLiteral("getprolist"), "none", "0", QStringLiteral("0/0"));
    refused(QStringLiteral("getprolist"), "not a count", "what", K::Malformed, QStringLiteral("what"),
            QStringLiteral("服务器的应答无法识别"));

    // The @ is dropped and the ids come back with a leading comma, so 12,@34, gives ,12,34,.
    answered(QStringLiteral("getfavlist"), "ids", "OK|12,@34,", QStringLiteral(",12,34,"));
    // null means no favourites and gives an empty value.
    answered(QStringLiteral("getfavlist"), "none", "null", QString());
    refused(QStringLiteral("getfavlist"), "other", "what", K::Malformed, QStringLiteral("what"),
            QStringLiteral("服务器的应答无法识别"));
    // OK|@ leaves only a comma.
    answered(QStringLiteral("setfav"), "ids left", "OK|@", QStringLiteral(","));

    // Numbers come from before the |, split on ; with the empty entry dropped; the part after the
    // | does not appear in the value.
    answered(QStringLiteral("getinfo"), "three numbers", "13800000001;13800000002;;13800000003|1,2,3",
             QStringLiteral("13800000001;13800000002;13800000003"));
    // message| carries the service's own text, which becomes the failure message.
    refused(QStringLiteral("getinfo"), "message", "message|余额不足，请先充值", K::ServiceWord,
            QStringLiteral("message"), QStringLiteral("余额不足，请先充值"));
    refused(QStringLiteral("getinfo"), "limit", "max_count_disable", K::ServiceWord,
            QStringLiteral("max_count_disable"),
            QStringLiteral("已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取"));
    refused(QStringLiteral("getinfo"), "no numbers", "no_data", K::ServiceWord, QStringLiteral("no_data"),
            QStringLiteral("此项目系统暂时缺号，请联系客服或者稍后再试，系统不定时更新号码! "));
    refused(QStringLiteral("getinfo"), "unknown number", "mobile_notexists", K::ServiceWord,
            QStringLiteral("mobile_notexists"), QStringLiteral("指定的号码不存在于系统中！"));
    refused(QStringLiteral("getinfo"), "busy number", "mobile_busy", K::ServiceWord, QStringLiteral("mobile_busy"),
            QStringLiteral("指定的号码繁忙，请稍后再试！！"));
    refused(QStringLiteral("getinfo"), "other", "what", K::Malformed, QStringLiteral("what"),
            QStringLiteral("获取号码发生了错误，请稍后再试！"));

    // The SMS is everything after the first |, later | characters included.
    answered(QStringLiteral("getVcodeAndHoldMobilenum"), "SMS", "13800000001|验证码 1234|ok",
             QStringLiteral("sms:验证码 1234|ok"));
    answered(QStringLiteral("getVcodeAndHoldMobilenum"), "not yet", "not_receive", QStringLiteral("none"));

    answered(QStringLiteral("ReleaseMobile"), "released", "OK", QStringLiteral("done"));
    refused(QStringLiteral("ReleaseMobile"), "other", "nope", K::ServiceWord, QStringLiteral("nope"),
            QStringLiteral("号码释放发生了错误！"));

    // The value is the count the service returns.
    answered(QStringLiteral("addIgnoreList"), "count", "1", QStringLiteral("1"));
    refused(QStringLiteral("addIgnoreList"), "other", "nope", K::ServiceWord, QStringLiteral("nope"),
            QStringLiteral("加黑号码失败"));

    answered(QStringLiteral("sendSms"), "taken", "OK", QStringLiteral("done"));
    refused(QStringLiteral("sendSms"), "other", "nope", K::ServiceWord, QStringLiteral("nope"),
            QStringLiteral("短信提交失败！"));

    answered(QStringLiteral("getSmsStatus"), "delivered", "succ", QStringLiteral("delivered"));
    answered(QStringLiteral("getSmsStatus"), "failed", "fail", QStringLiteral("failed"));
    answered(QStringLiteral("getSmsStatus"), "nothing yet", "no_sms", QStringLiteral("pending"));
}

void TestServiceClient::answers() {
    QFETCH(QString, action);
    QFETCH(Transport, transport);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, ok);
    QFETCH(QString, value);
    QFETCH(TServiceFailure::Kind, kind);
    QFETCH(THttpFailure, http);
    QFETCH(QString, word);
    QFETCH(QString, message);

    RecordingPlatform platform;
    const SessionScope noGlobals(nullptr, QString()); // the client works from its session alone
    // Only wrong-certificate rows serve TLS, and they use the self-signed files.
    std::unique_ptr<ScriptedServer> server =
        transport == Transport::WrongCertificate
            ? std::make_unique<ScriptedServer>(ScriptedServer::Tls{ca.selfSignedCertFile(), ca.selfSignedKeyFile()})
            : std::make_unique<ScriptedServer>();
    server->script(action, body, contentType, status);
    if (transport == Transport::Silent)
        server->hold(action);

    TSession session;
    // Refused rows point the session at a host that refuses connections instead of at the server.
    session.SetHosts({transport == Transport::Refused ? RefusingHost() : server->host()});
    session.SetSignedIn(QStringLiteral("demo"), QStringLiteral("tok42"));
    TServiceClient client(session);
    Ended ended;
    call(client, action, ended);
    // The silent host never answers, so the call ends on the request limit on the program's clock:
    // one millisecond short it is still open, and the last millisecond ends it within advance
    // itself.
    if (transport == Transport::Silent) {
        QTRY_COMPARE_WITH_TIMEOUT(server->requestsOf(action).size(), 1, 20000);
        platform.advance(Timing().requestLimitMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(!ended.done);
        platform.advance(1); // the request limit on the program's clock
        QVERIFY(ended.done);
        // The held answer is let go so nothing is left out on the server when the row ends.
        server->release();
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended.done, 20000);
    QCOMPARE(ended.ok, ok);
    if (ok) {
        QCOMPARE(ended.value, value);
        // Rows that succeed end here, before the failure checks.
        return;
    }
    QCOMPARE(ended.failure->kind(), kind);
    QCOMPARE(ended.failure->Http(), http);
    QCOMPARE(ended.failure->Word(), word);
    QCOMPARE(ended.failure->Message(), message);
    // Waits for the exchanges to finish before the server and client go out of scope.
    QVERIFY(WaitForRequests());
}

void TestServiceClient::wireForm_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("target");
    const auto row = [](const QString& action, const QByteArray& target) {
        QTest::newRow(qPrintable(action)) << action << target;
    };
    // The token t&k appears as t%26k wherever the account is sent; loginIn sends no account.
    const QByteArray account = "&uid=demo&token=t%26k";
    row(QStringLiteral("loginIn"), "/http.aspx?action=loginIn&uid=%E5%BC%A0%20san&pwd=p%26w");
    // Actions without parameters of their own end in a bare &.
    row(QStringLiteral("getUserInfos"), "/http.aspx?action=getUserInfos" + account + "&");
    row(QStringLiteral("getfavpro"), "/http.aspx?action=getfavpro" + account + "&type=1&key=%E6%B7%98");
    row(QStringLiteral("getprolist"),
        "/http.aspx?action=getprolist" + account + "&pagesize=15&ipageno=2&protype=1&keystr=a%26b&favtype=1");
    row(QStringLiteral("getfavlist"), "/http.aspx?action=getfavlist" + account + "&");
    row(QStringLiteral("setfav"), "/http.aspx?action=setfav" + account + "&favtype=1&pid=12%2C34");
    row(QStringLiteral("getinfo"), "/http.aspx?action=getinfo" + account + "&pid=7&lock=1&size=3&mobile=&cr=2");
    row(QStringLiteral("getVcodeAndHoldMobilenum"),
        "/http.aspx?action=getVcodeAndHoldMobilenum" + account + "&pid=7&mobile=13800000001");
    row(QStringLiteral("ReleaseMobile"), "/http.aspx?action=ReleaseMobile" + account + "&mobile=13800000001");
    row(QStringLiteral("addIgnoreList"), "/http.aspx?action=addIgnoreList" + account + "&pid=7&mobiles=13800000001");
    // In the content the space becomes %20 and the + becomes %2B, so the + is not read back as a
    // space.
    row(QStringLiteral("sendSms"), "/http.aspx?action=sendSms" + account +
                                       "&pid=7&mobile=13800000001&recv=10086&content=%E9%80%80%E8%AE%A2%20a%2Bb");
    row(QStringLiteral("getSmsStatus"), "/http.aspx?action=getSmsStatus" + account + "&pid=7&mobile=13800000001");
}

void TestServiceClient::wireForm() {
    QFETCH(QString, action);
    QFETCH(QByteArray, target);
    RecordingPlatform platform;
    const SessionScope noGlobals(nullptr, QString());
    ScriptedServer server;
    server.script(action, "OK");
    TSession session;
    session.SetHosts({server.host()});
    session.SetSignedIn(QStringLiteral("demo"), QStringLiteral("t&k"));
    TServiceClient client(session);
    Ended ended;
    call(client, action, ended);
    QTRY_VERIFY_WITH_TIMEOUT(ended.done, 20000);
    QCOMPARE(server.requestsOf(action).size(), 1);
    QCOMPARE(server.requestsOf(action).first().target, target);
}

void TestServiceClient::sessionFollowsSignIn() {
    RecordingPlatform platform;
    const SessionScope noGlobals(nullptr, QString());
    ScriptedServer server;
    server.script(QStringLiteral("loginIn"), "OK|tok42");
    server.script(QStringLiteral("getUserInfos"), "demo;5;12.34;3");
    // The session starts signed out; only the sign-in call gives it a user and a token.
    TSession session;
    session.SetHosts({server.host()});
    QSignalSpy signedIn(&session, &TSession::SignedInChanged);
    QSignalSpy figures(&session, &TSession::FiguresChanged);
    TServiceClient client(session);
    Ended login;
    call(client, QStringLiteral("loginIn"), login);
    QTRY_VERIFY_WITH_TIMEOUT(login.done, 20000);
    QVERIFY(session.SignedIn());
    // The user is the name passed to SignIn in call, because the answer carries only the token.
    QCOMPARE(session.User(), QStringLiteral("张 san"));
    QCOMPARE(session.Token(), QStringLiteral("tok42"));
    QCOMPARE(signedIn.size(), 1);
    Ended account;
    call(client, QStringLiteral("getUserInfos"), account);
    QTRY_VERIFY_WITH_TIMEOUT(account.done, 20000);
    // The next request carries the new token.
    QCOMPARE(server.requestsOf(QStringLiteral("getUserInfos")).first().params.value(QStringLiteral("token")),
             QStringLiteral("tok42"));
    // The figures answer is also stored in the session, and FiguresChanged fires once.
    QCOMPARE(figures.size(), 1);
    QVERIFY(session.HasFigures());
    QCOMPARE(session.Account().MaxMobNum, 3);
    QCOMPARE(session.Account().Money, 12.34);
    // Signing out drops the figures as well as the token that the target carries.
    session.SignOut();
    QVERIFY(!session.SignedIn());
    QVERIFY(!session.HasFigures());
    QCOMPARE(session.Target().token, QString());
}

void TestServiceClient::cancelledCallEndsSilently() {
    RecordingPlatform platform;
    const SessionScope noGlobals(nullptr, QString());
    ScriptedServer server;
    server.script(QStringLiteral("ReleaseMobile"), "OK");
    // Held, so the call is still out when it is cancelled.
    server.hold(QStringLiteral("ReleaseMobile"));
    TSession session;
    session.SetHosts({server.host()});
    TServiceClient client(session);
    Ended ended;
    TServiceCall out = call(client, QStringLiteral("ReleaseMobile"), ended);
    QTRY_COMPARE_WITH_TIMEOUT(server.requestsOf(QStringLiteral("ReleaseMobile")).size(), 1, 20000);
    QVERIFY(out.Pending());
    // Cancel ends the call at once without calling back.
    out.Cancel();
    QVERIFY(!out.Pending());
    server.release();
    // The server still answers the cancelled request, but the answer reaches nothing.
    QTRY_COMPARE_WITH_TIMEOUT(server.answered(QStringLiteral("ReleaseMobile")), 1, 20000);
    QVERIFY(WaitForRequests());
    platform.advance(Timing().requestLimitMs); // nor does the limit end it
    QCoreApplication::processEvents();
    QVERIFY(!ended.done);
}

void TestServiceClient::failOver_data() {
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<QStringList>("used"); // base addresses in use, from the first, as long as failing over works
    QTest::newRow("plain hosts in order") << QStringList{QStringLiteral("a:1"), QStringLiteral("b:2")}
                                          << QStringList{QStringLiteral("http://a:1/"), QStringLiteral("http://b:2/")};
    // A plain host may hand over to https.
    QTest::newRow("plain before https") << QStringList{QStringLiteral("a:1"), QStringLiteral("https://b:2")}
                                        << QStringList{QStringLiteral("http://a:1/"), QStringLiteral("https://b:2/")};
    // From https the plain b:2 is skipped and c:3 comes next.
    QTest::newRow("never from https to plain")
        << QStringList{QStringLiteral("https://a:1"), QStringLiteral("b:2"), QStringLiteral("https://c:3/")}
        << QStringList{QStringLiteral("https://a:1/"), QStringLiteral("https://c:3/")};
    QTest::newRow("one host") << QStringList{QStringLiteral("a:1")} << QStringList{QStringLiteral("http://a:1/")};
}

void TestServiceClient::failOver() {
    QFETCH(QStringList, hosts);
    QFETCH(QStringList, used);
    TSession session;
    QSignalSpy changed(&session, &TSession::HostChanged);
    // Each entry becomes a base URL with a scheme and a trailing slash, http when none is given.
    session.SetHosts(hosts);
    QStringList seen{session.BaseUrl()};
    // FailOver returns false once no further host may be used, and the last host stays in use.
    while (session.FailOver())
        seen.append(session.BaseUrl());
    QCOMPARE(seen, used);
    // HostChanged fires for the first host and once for each fail-over.
    QCOMPARE(changed.size(), used.size());
    QCOMPARE(session.Target().baseUrl, used.last());
}

QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_serviceclient.moc"
