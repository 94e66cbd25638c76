// The web side of the service: sign-in ticket, account pages, registration, forms, update check and downloads.
#include "database.h"
#include "des.h"
#include "minisign.h"
#include "publisher.h"
#include "servicefixture.h"
#include "textcodec.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <httplib.h>

namespace {

// The default key for every ticket built here; the "other key" row of badTickets passes a
// different eight-byte key to show that a ticket under any other key is refused.
const QByteArray kTicketKey("toruv63k");

using Headers = QList<QPair<QString, QString>>;

// The client's ticket: "user|password|path" in the ANSI code page, DES hex.
std::string ticketTarget(const QString& ticket, const QByteArray& key = kTicketKey) {
    // The ticket text is converted to the ANSI code page before encryption, so a Chinese name
    // yields the bytes the client itself would send. The hex result goes unescaped into q, and the
    // path comes back as a std::string for the service's get and request.
    return ("/ref.aspx?q=" + DesEncryptHex(ToAnsi(ticket), key)).toStdString();
}

// Takes the hex value of the page's hidden csrf field. When the page has no such field, the failed
// match captures an empty string, which is why the callers check isEmpty before using the token.
QString formToken(const QString& html) {
    return QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\"")).match(html).captured(1);
}

// Returns the path only when the whole content was written, so a failed open or a short write
// leaves the PublishJob field empty rather than naming a partial file.
QString writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

} // namespace

// Qt Test runs the slots below in declared order, each _data slot feeding rows to the slot after
// it. The shared service keeps every account, session, registration and project that earlier tests
// leave behind, so a test that uses it can depend on what ran before it.
class TestServicePages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before any test and builds the two shared services that the later tests reuse.
    void initTestCase();
    void plainAddresses();
    void ticketOpensAccountPage_data();
    void ticketOpensAccountPage();
    void ticketOfChineseName();
    void badTickets_data();
    void badTickets();
    void accountPagesNeedSession_data();
    void accountPagesNeedSession();
    void loginFormAndLogout();
    void loginFormGuard();
    void registration_data();
    void registration();
    void registrationFlood();
    void topUp();
    void addProject();
    void addProjectRefusals_data();
    void addProjectRefusals();
    void pagesHeadersAndLayout_data();
    void pagesHeadersAndLayout();
    void styleSheetKeepsColumnsReadable();
    void crossSiteRequestsChangeNothing_data();
    void crossSiteRequestsChangeNothing();
    void ticketFromAnotherSite_data();
    void ticketFromAnotherSite();
    void topUpOnlyInDemo();
    void passwordChange();
    void behindHttpsProxy();
    void updateCheckAndDownloads();
    void packageDownloads_data();
    void packageDownloads();
    void downloadNames_data();
    void downloadNames();
    void updateAddressesIgnoreHost();

private:
    // Shared by most tests. Balances, accounts and projects build up on it across the run: topUp,
    // for example, reads the balance first instead of assuming a fixed figure.
    std::unique_ptr<TestService> service;
    // A service with version 1.184 published, and its player package.
    std::unique_ptr<TestService> packages;
    // The published package's bytes, kept here so packageDownloads can compare each answered range
    // with the matching slice.
    QByteArray player;
};

// Both services are created here rather than per test, so their start-up cost is paid once and
// their state carries through every slot that uses them.
void TestServicePages::initTestCase() {
    // Many registrations from this one address in the tests below.
    service = std::make_unique<TestService>(true, [](ServiceConfig& config) { config.registrationsPerAddress = 100; });
    // A positive port shows the service came up and is listening before any test talks to it.
    QVERIFY(service->port() > 0);

    // Built with the fixture's default configuration; only the published release sets it apart.
    packages = std::make_unique<TestService>();
    // 150 KiB, which makes 153600 bytes; packageDownloads_data uses the same size for its expected
    // lengths.
    player = QByteArray(150 * 1024, '\0');
    // Each byte holds the low eight bits of i*13, for example 20*13 = 260 giving 4. The pattern
    // never repeats within a short span, so an answer served from the wrong offset can't pass the
    // comparison.
    for (int i = 0; i < player.size(); ++i)
        player[i] = static_cast<char>(i * 13);
    // No updater path is set, so this release's update answer carries "none" in place of an
    // updater address, as updateAddressesIgnoreHost expects.
    PublishJob job;
    job.packagesDir = packages->folder() + QStringLiteral("/packages");
    job.version = QStringLiteral("1.184");
    job.playerPath = writeFile(packages->folder() + QStringLiteral("/player.zip"), player);
    // A freshly generated signing key, so each run signs its package anew.
    job.key = MinisignKey::Generate();
    PublishRelease(packages->db(), job, 1'800'000'000'000);
}

// Plain addresses need no session: the health check, the announcement page, an unknown page and
// the root.
void TestServicePages::plainAddresses() {
    const HttpReply check = service->get("/check.txt");
    QCOMPARE(check.status, 200);
    QCOMPARE(check.body, QStringLiteral("OK"));
    QVERIFY(check.contentType.startsWith(QStringLiteral("text/plain")));
    const HttpReply info = service->get("/info/info.html");
    QCOMPARE(info.status, 200);
    QCOMPARE(info.contentType, QStringLiteral("text/html; charset=utf-8"));
    // The announcement page is served as UTF-8, so the Chinese heading reaches the client intact.
    QVERIFY(info.body.contains(QStringLiteral("平台公告")));
    // Laid out by the client's text browser: no header bar, no style sheet.
    QVERIFY(!info.body.contains(QStringLiteral("<header")));
    QVERIFY(!info.body.contains(QStringLiteral("<style")));
    // The announcement page must not carry the account pages' navigation either.
    QVERIFY(!info.body.contains(QStringLiteral("锁定号码")));
    // An unknown .aspx page gets a plain 404, not a redirect to sign-in.
    QCOMPARE(service->get("/nothing.aspx").status, 404);
    // The root has no page of its own and sends the browser to the sign-in form.
    const HttpReply root = service->get("/");
    QCOMPARE(root.status, 302);
    QCOMPARE(root.location, QStringLiteral("/User/login.aspx"));
}

// Each row pairs an account page with text that page must contain once it is opened through a
// ticket.
void TestServicePages::ticketOpensAccountPage_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shows");
    // 100.00 is demo's starting balance. This only holds because the slot runs before topUp, which
    // raises that balance on the shared service.
    QTest::newRow("money") << "/User/money.aspx"
                           << "100.00";
    QTest::newRow("record") << "/User/record.aspx"
                            << "开户余额";
    QTest::newRow("message") << "/User/message.aspx"
                             << "暂无短信记录";
    QTest::newRow("personal") << "/User/personal.aspx"
                              << "最多可同时获取号码数";
    QTest::newRow("add project") << "/User/Add_project.aspx"
                                 << "提交审核";
}

// A valid ticket never renders a page. It answers 303 to the path inside the ticket and sets the
// session cookie, which is then enough to open that page.
void TestServicePages::ticketOpensAccountPage() {
    QFETCH(QString, path);
    QFETCH(QString, shows);
    const HttpReply signIn = service->get(ticketTarget(QStringLiteral("demo|demo123|") + path));
    QCOMPARE(signIn.status, 303);
    QCOMPARE(signIn.location, path);
    // The session cookie has to be HttpOnly, so script on the page can't read it.
    QVERIFY(signIn.setCookie.startsWith(QStringLiteral("kelo_session=")));
    QVERIFY(signIn.setCookie.contains(QStringLiteral("HttpOnly")));
    // section(u';', 0, 0) keeps only "kelo_session=value" and drops the attributes that follow it,
    // giving the form a browser sends back.
    const HttpReply page = service->get(path.toStdString(), signIn.setCookie.section(u';', 0, 0));
    QCOMPARE(page.status, 200);
    QVERIFY2(page.body.contains(shows), qPrintable(page.body));
}

// Name and password are both Chinese, so the ticket only matches if the service decodes the ANSI
// bytes back into the same text it stored.
void TestServicePages::ticketOfChineseName() {
    service->addAccount(QStringLiteral("张三"), QStringLiteral("密码123456"), 0, 3);
    const HttpReply signIn = service->get(ticketTarget(QStringLiteral("张三|密码123456|/User/personal.aspx")));
    QCOMPARE(signIn.status, 303);
    const HttpReply page = service->get("/User/personal.aspx", signIn.setCookie.section(u';', 0, 0));
    // The personal page has to show the decoded name, proving the session belongs to the account
    // in the ticket.
    QVERIFY(page.body.contains(QStringLiteral("<td>张三</td>")));
}

// Every malformed or mismatched ticket gets one shared message, so a reply never shows which part
// failed. The locked account alone gets a message of its own.
void TestServicePages::badTickets_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("says");
    QTest::newRow("not hex") << "/ref.aspx?q=XYZ"
                             << "登录凭据无效";
    QTest::newRow("empty") << "/ref.aspx?q="
                           << "登录凭据无效";
    QTest::newRow("no ticket") << "/ref.aspx"
                               << "登录凭据无效";
    // The right user and password under the wrong key decrypt to nothing usable.
    QTest::newRow("other key") << QString::fromStdString(ticketTarget("demo|demo123|/User/money.aspx", "abcdefgh"))
                               << "登录凭据无效";
    QTest::newRow("wrong password") << QString::fromStdString(ticketTarget("demo|demo12|/User/money.aspx"))
                                    << "登录凭据无效";
    QTest::newRow("unknown user") << QString::fromStdString(ticketTarget("nobody|demo123|/User/money.aspx"))
                                  << "登录凭据无效";
    // Depends on a locked account called locked, with the demo password, already existing on the
    // service.
    QTest::newRow("locked user") << QString::fromStdString(ticketTarget("locked|demo123|/User/money.aspx"))
                                 << "帐号已锁定";
    // A ticket with only two fields lacks the path and is refused outright, not sent to a default
    // page.
    QTest::newRow("no path") << QString::fromStdString(ticketTarget("demo|demo123")) << "登录凭据无效";
    // Only a local path beginning with a single slash is accepted as the ticket's destination. A
    // full address or a protocol-relative one is refused.
    QTest::newRow("other site") << QString::fromStdString(ticketTarget("demo|demo123|http://example.com/"))
                                << "登录凭据无效";
    QTest::newRow("protocol-relative") << QString::fromStdString(ticketTarget("demo|demo123|//example.com/x"))
                                       << "登录凭据无效";
    // A CR LF inside the path must not reach the Location header, so the whole ticket is refused.
    QTest::newRow("header injection") << QString::fromStdString(
                                             ticketTarget("demo|demo123|/User/money.aspx\r\nSet-Cookie: x=1"))
                                      << "登录凭据无效";
}

// Every bad ticket leaves nothing behind: no cookie, no redirect, just the 400 page with its
// message.
void TestServicePages::badTickets() {
    QFETCH(QString, target);
    QFETCH(QString, says);
    const HttpReply reply = service->get(target.toStdString());
    QCOMPARE(reply.status, 400);
    QVERIFY(reply.setCookie.isEmpty());
    QVERIFY(reply.location.isEmpty());
    QVERIFY(reply.body.contains(says));
}

// Each account page is tried with no cookie and with a well-formed but unknown session id. Both
// must lead the same way.
void TestServicePages::accountPagesNeedSession_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("cookie");
    for (const char* path : {"/User/money.aspx", "/User/record.aspx", "/User/message.aspx", "/User/personal.aspx",
                             "/User/Add_project.aspx"}) {
        QTest::addRow("%s without cookie", path) << path << QString();
        QTest::addRow("%s with a made-up session", path) << path << "kelo_session=0123456789abcdef";
    }
}

void TestServicePages::accountPagesNeedSession() {
    QFETCH(QString, path);
    QFETCH(QString, cookie);
    const HttpReply reply = service->get(path.toStdString(), cookie);
    QCOMPARE(reply.status, 302);
    // The location carries the page in next, percent-encoded, so it is decoded before being
    // compared with the plain path.
    QCOMPARE(QUrl::fromPercentEncoding(reply.location.toUtf8()), QStringLiteral("/User/login.aspx?next=") + path);
}

// Sign-in through the form, where to go after it, and sign-out, which takes a posted form and the
// session's token.
void TestServicePages::loginFormAndLogout() {
    // The login page opens over GET with a next already filled in.
    QCOMPARE(service->get("/User/login.aspx?next=%2FUser%2Frecord.aspx").status, 200);
    // formStart supplies the form cookie and its matching token, and every post below sends both.
    const TestService::FormStart start = service->formStart("/User/login.aspx");
    QVERIFY(!start.cookie.isEmpty() && !start.token.isEmpty());
    const auto signIn = [&](const QString& password, const QString& next) {
        return service->post("/User/login.aspx",
                             service->withToken({{"user", "demo"}, {"password", password}, {"next", next}}, start),
                             start.cookie);
    };
    // A wrong password is a 400 that sets no cookie.
    const HttpReply wrong = signIn(QStringLiteral("nope"), QStringLiteral("/User/record.aspx"));
    QCOMPARE(wrong.status, 400);
    QVERIFY(wrong.setCookie.isEmpty());
    QVERIFY(wrong.body.contains(QStringLiteral("用户名或密码错误")));
    // The name stays, the password does not; the message is tied to the field it is about.
    QVERIFY2(wrong.body.contains(QStringLiteral("name=\"user\" type=\"text\" autocomplete=\"username\" required "
                                                "value=\"demo\">")),
             qPrintable(wrong.body));
    // The error element's id is the same one the password field names in aria-describedby below.
    QVERIFY(wrong.body.contains(QStringLiteral("role=\"alert\" id=\"problem\"")));
    QVERIFY(wrong.body.contains(QStringLiteral("autocomplete=\"current-password\" required value=\"\" "
                                               "aria-describedby=\"problem\"")));
    // The correct password redirects to the next page that was posted along with it.
    const HttpReply right = signIn(QStringLiteral("demo123"), QStringLiteral("/User/record.aspx"));
    QCOMPARE(right.status, 303);
    QCOMPARE(right.location, QStringLiteral("/User/record.aspx"));
    const QString cookie = right.setCookie.section(u';', 0, 0);
    QCOMPARE(service->get("/User/record.aspx", cookie).status, 200);
    // A next page elsewhere is not followed.
    QCOMPARE(signIn(QStringLiteral("demo123"), QStringLiteral("//example.com")).location,
             QStringLiteral("/User/personal.aspx"));

    // A GET asks; only the form of the page ends the session.
    const HttpReply asked = service->get("/User/logout.aspx", cookie);
    QCOMPARE(asked.status, 200);
    QVERIFY(asked.setCookies.isEmpty());
    QCOMPARE(service->get("/User/record.aspx", cookie).status, 200);
    // The token is read from a page of this session, since a logout post must carry a token tied
    // to the session it ends.
    const TestService::FormStart logout = service->formStart("/User/record.aspx", cookie);
    const HttpReply out = service->post("/User/logout.aspx", service->withToken({}, logout), cookie);
    QCOMPARE(out.status, 303);
    // Max-Age=0 tells the browser to drop the cookie. Its session is dead on the server too, so
    // the next GET gets the login redirect.
    QVERIFY(out.setCookie.contains(QStringLiteral("Max-Age=0")));
    QCOMPARE(service->get("/User/record.aspx", cookie).status, 302);
    // Once signed out, the logout page itself sends the browser to the login form.
    const HttpReply signedOut = service->get("/User/logout.aspx", cookie);
    QCOMPARE(signedOut.status, 302);
    QCOMPARE(signedOut.location, QStringLiteral("/User/login.aspx"));
}

void TestServicePages::loginFormGuard() {
    // The login page follows the sign-in rules of the client: wrong guesses from one address refuse that
    // address, never the owner elsewhere; the page says which it is.
    TestService guarded;
    // A fresh service, so the failures counted here start from zero and don't affect the shared
    // one.
    const TestService::FormStart start = guarded.formStart("/User/login.aspx");
    const auto wrong = guarded.withToken({{"user", "demo"}, {"password", "wrong1"}}, start);
    const auto right = guarded.withToken({{"user", "demo"}, {"password", "demo123"}}, start);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(guarded.requestFrom(QStringLiteral("127.0.0.2"), "/User/login.aspx", wrong, start.cookie).status, 400);
    const HttpReply refused = guarded.requestFrom(QStringLiteral("127.0.0.2"), "/User/login.aspx", right, start.cookie);
    QCOMPARE(refused.status, 429);
    QVERIFY(refused.body.contains(QStringLiteral("尝试过多，请稍后再试")));
    QCOMPARE(guarded.requestFrom(QStringLiteral("127.0.0.3"), "/User/login.aspx", right, start.cookie).status, 303);

    // The trailing true creates the account locked, as the 403 and the message just below show.
    guarded.addAccount(QStringLiteral("shut"), QStringLiteral("secret123"), 0, 1, true);
    const HttpReply locked = guarded.post(
        "/User/login.aspx", guarded.withToken({{"user", "shut"}, {"password", "secret123"}}, start), start.cookie);
    QCOMPARE(locked.status, 403);
    QVERIFY(locked.body.contains(QStringLiteral("帐号已锁定")));
    QVERIFY(locked.setCookies.isEmpty());
    // A wrong password on a locked account gets the ordinary wrong-password message, so only
    // someone holding the right password learns the account is locked.
    const HttpReply lockedWrong = guarded.post(
        "/User/login.aspx", guarded.withToken({{"user", "shut"}, {"password", "secret124"}}, start), start.cookie);
    QVERIFY(lockedWrong.body.contains(QStringLiteral("用户名或密码错误")));
}

// Rows run in order against the shared service, so accounts they create stay there: "chinese name"
// registers 李四 for good, and "name taken" counts on demo already existing.
void TestServicePages::registration_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repeat");
    QTest::addColumn<int>("status");
    QTest::newRow("new account") << "newcomer"
                                 << "secret123"
                                 << "secret123" << 200;
    QTest::newRow("chinese name") << "李四"
                                  << "secret123"
                                  << "secret123" << 200;
    QTest::newRow("name taken") << "demo"
                                << "secret123"
                                << "secret123" << 400;
    QTest::newRow("passwords differ") << "other1"
                                      << "secret123"
                                      << "secret124" << 400;
    QTest::newRow("password too short") << "other2"
                                        << "abc"
                                        << "abc" << 400;
    // Characters that carry meaning in form encoding have to arrive exactly as typed, in the
    // password here and in the name below. That is the case only if the post encodes them.
    QTest::newRow("& = + # % in the password") << "other3"
                                               << "a&b=c+d#e%f"
                                               << "a&b=c+d#e%f" << 200;
    QTest::newRow("& = + # % in the name") << "o&t=h+e#r%4"
                                           << "secret123"
                                           << "secret123" << 200;
    QTest::newRow("| in the name") << "a|b"
                                   << "secret123"
                                   << "secret123" << 400;
    QTest::newRow("blank in the name") << "a b"
                                       << "secret123"
                                       << "secret123" << 400;
    // Markup in a name is refused, and registration() also checks that the raw text never comes
    // back in the page.
    QTest::newRow("markup in the name") << "<b>x"
                                        << "secret123"
                                        << "secret123" << 400;
    // Names that pass for another on screen, and passwords guessed first.
    for (const QString& lookalike :
         {QStringLiteral("Demo"), QStringLiteral("DEMO"), QStringLiteral("ｄｅｍｏ"), QStringLiteral("demo\u202e"),
          QStringLiteral("\u202edemo"), QStringLiteral("de\u200bmo"), QStringLiteral("demo\u3000x"),
          QStringLiteral("demo\u00a0x"), QStringLiteral("demo\u2066")})
        QTest::addRow("lookalike %s", qPrintable(QString::fromLatin1(lookalike.toUtf8().toPercentEncoding())))
            << lookalike << "secret123"
            << "secret123" << 400;
    // Accepted: a name close to an earlier one is not, for that reason alone, a lookalike.
    QTest::newRow("other letter case of a Chinese name's neighbour") << "Li四"
                                                                     << "secret123"
                                                                     << "secret123" << 200;
    // Every common password is tried under the same name, careful. Being refused, none of them
    // creates that account, so the rows don't get in each other's way.
    for (const char* common : {"123456", "12345678", "password", "Password", "qwerty123", "woaini1314", "111111"})
        QTest::addRow("common password %s", common) << "careful" << common << common << 400;
    // A password that differs from the name only in letter case is refused.
    QTest::newRow("password is the name") << "samename"
                                          << "SameName"
                                          << "SameName" << 400;
}

void TestServicePages::registration() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, repeat);
    QFETCH(int, status);
    const TestService::FormStart start = service->formStart("/register.aspx");
    QVERIFY(!start.token.isEmpty());
    // withToken adds the token that formStart got, so only the fields under test decide the
    // status.
    const HttpReply reply = service->post(
        "/register.aspx", service->withToken({{"user", user}, {"password", password}, {"password2", repeat}}, start),
        start.cookie);
    QCOMPARE(reply.status, status);
    // Whether the page answers 200 or 400, an echoed name appears escaped, never as the raw tag.
    QVERIFY(!reply.body.contains(QStringLiteral("<b>x")));
    if (status == 200) {
        // A new account can sign in at once, with a zero balance and the same last field demo
        // shows.
        const QString token = service->login(user, password);
        QVERIFY(!token.isEmpty());
        QCOMPARE(service->action(token, QStringLiteral("getUserInfos"), {}, user), user + QStringLiteral(";0;0.00;10"));
    } else {
        // Looked up in the database: failed sign-ins here would count against this address.
        Transaction tx(service->db());
        // Counts the rows by name directly. For "name taken" the single row is demo's own, and
        // every other refusal must leave no row at all.
        Query q = service->db().query("SELECT COUNT(*) FROM accounts WHERE name = ?");
        q.with(user);
        QVERIFY(q.next());
        QCOMPARE(q.integer(0), user == u"demo" ? 1 : 0);
        // A refused form names the problem on the field, just as the login form does.
        QVERIFY(reply.body.contains(QStringLiteral("aria-describedby=\"problem\"")));
    }
}

// The limit of three covers every registration post from an address, including one for a taken
// name. That is 1 taken plus 2 new here, and the third new name is refused.
void TestServicePages::registrationFlood() {
    // One address creates a few accounts an hour at most, and a taken name is told only within that count, so
    // names cannot be listed faster; others register and sign in meanwhile.
    TestService guarded(true, [](ServiceConfig& config) { config.registrationsPerAddress = 3; });
    const TestService::FormStart start = guarded.formStart("/register.aspx");
    const auto form = [&](const QString& name) {
        return guarded.withToken({{"user", name}, {"password", "secret123"}, {"password2", "secret123"}}, start);
    };
    const QString flooder = QStringLiteral("127.0.0.2");
    // Within the limit, a taken name is reported plainly. This attempt still uses up one of the
    // three.
    const HttpReply taken = guarded.requestFrom(flooder, "/register.aspx", form(QStringLiteral("demo")), start.cookie);
    QCOMPARE(taken.status, 400);
    QVERIFY(taken.body.contains(QStringLiteral("该用户名已被注册")));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(
            guarded.requestFrom(flooder, "/register.aspx", form(QStringLiteral("flood%1").arg(i)), start.cookie).status,
            200);
    // flood2 through flood4 come after the limit. Each gets 429, and no account appears under its
    // name.
    for (int i = 2; i < 5; ++i) {
        const HttpReply refused =
            guarded.requestFrom(flooder, "/register.aspx", form(QStringLiteral("flood%1").arg(i)), start.cookie);
        QCOMPARE(refused.status, 429);
        QVERIFY(guarded.login(QStringLiteral("flood%1").arg(i), QStringLiteral("secret123")).isEmpty());
    }
    // Past the limit, a taken name gets the same 429 as any other, so the limit can't be used to
    // test which names exist.
    const HttpReply listing =
        guarded.requestFrom(flooder, "/register.aspx", form(QStringLiteral("demo")), start.cookie);
    QCOMPARE(listing.status, 429);
    QVERIFY(!listing.body.contains(QStringLiteral("该用户名已被注册")));
    QCOMPARE(
        guarded
            .requestFrom(QStringLiteral("127.0.0.3"), "/register.aspx", form(QStringLiteral("neighbour")), start.cookie)
            .status,
        200);
    // The registration limit doesn't stop the flooding address from signing in.
    QVERIFY(!guarded.loginFrom(flooder).isEmpty());
    // An hour on the service's test clock clears the limit, and the next registration from the
    // same address goes through.
    guarded.clock().advanceSeconds(60 * 60);
    QCOMPARE(guarded.requestFrom(flooder, "/register.aspx", form(QStringLiteral("flood6")), start.cookie).status, 200);
}

// A top-up changes the balance only when its post carries this session's token in the body and an
// accepted amount.
void TestServicePages::topUp() {
    const QString cookie = service->browserSession();
    const QString token = formToken(service->get("/User/money.aspx", cookie).body);
    QVERIFY(!token.isEmpty());
    const QString wire = service->login();
    // The third semicolon field of getUserInfos is the balance, for example "100.00" in
    // "demo;0;100.00;10".
    const QString before = service->action(wire, QStringLiteral("getUserInfos")).section(u';', 2, 2);

    // Refused: no token at all, then a token that isn't this session's.
    QCOMPARE(service->post("/User/money.aspx", {{"amount", "5000"}}, cookie).status, 403);
    QCOMPARE(service->post("/User/money.aspx", {{"amount", "5000"}, {"csrf", "00"}}, cookie).status, 403);
    // The right token does not help an amount that is refused; it gets the same 403.
    QCOMPARE(service->post("/User/money.aspx", {{"amount", "7"}, {"csrf", token}}, cookie).status, 403);
    // Another session's token does not fit this session.
    const QString otherToken = formToken(service->get("/User/money.aspx", service->browserSession()).body);
    QCOMPARE(service->post("/User/money.aspx", {{"amount", "5000"}, {"csrf", otherToken}}, cookie).status, 403);
    // None of the refused posts moved the balance.
    QCOMPARE(service->action(wire, QStringLiteral("getUserInfos")).section(u';', 2, 2), before);

    // The token counts in the form's body only, never in the address.
    QCOMPARE(service->post("/User/money.aspx?csrf=" + token.toStdString(), {{"amount", "5000"}}, cookie).status, 403);
    QCOMPARE(service->action(wire, QStringLiteral("getUserInfos")).section(u';', 2, 2), before);

    // An amount of 5000 adds 50 to the balance, so 100.00 before becomes 150.00.
    const HttpReply done = service->post("/User/money.aspx", {{"amount", "5000"}, {"csrf", token}}, cookie);
    QCOMPARE(done.status, 303);
    QCOMPARE(service->action(wire, QStringLiteral("getUserInfos")).section(u';', 2, 2),
             QString::number(before.toDouble() + 50, 'f', 2));
    // The top-up shows in the account's record page.
    QVERIFY(service->get("/User/record.aspx", cookie).body.contains(QStringLiteral("在线充值")));
}

// A posted project goes into the database, shows on the account's project page and is listed to
// the client, but can't be used until it is approved.
void TestServicePages::addProject() {
    const QString cookie = service->browserSession();
    const QString token = formToken(service->get("/User/Add_project.aspx", cookie).body);
    const QList<QPair<QString, QString>> form{
        {"csrf", token},          {"name", "新`项目"}, {"address", "new.example.com/reg"},
        {"price", "0.75"},        {"type", "2"},       {"recv", "10690001, 10690002"},
        {"notes", "多行\r\n说明"}};
    // mid(1) removes the csrf pair, so the post without a token must be refused.
    QCOMPARE(service->post("/User/Add_project.aspx", form.mid(1), cookie).status, 403);
    // Answered with a redirect: reloading the page that follows submits nothing again.
    const HttpReply added = service->post("/User/Add_project.aspx", form, cookie);
    QCOMPARE(added.status, 303);
    // The redirect carries the id the service gave the project. The checks below expect 41 for
    // this run's shared service.
    QCOMPARE(added.location, QStringLiteral("/User/projects.aspx?added=41"));
    // The page is loaded twice and shows the same confirmation each time, since a GET creates
    // nothing.
    for (int i = 0; i < 2; ++i) {
        const HttpReply mine = service->get(added.location.toStdString(), cookie);
        QCOMPARE(mine.status, 200);
        QVERIFY(mine.body.contains(QStringLiteral("项目已提交（编号 41，类型 收发短信）")));
        QVERIFY(
            mine.body.contains(QStringLiteral("<td data-label=\"项目名称\">新 项目</td><td data-label=\"单价（元）\">"
                                              "0.75</td><td data-label=\"类型\">收发短信</td><td data-label=\"状态\">"
                                              "审核中</td>")));
    }
    const QString wire = service->login();
    const QString answer =
        service->action(wire, QStringLiteral("getprolist"), "pagesize=15&ipageno=1&protype=3&keystr=项目&favtype=0");
    // The first line gives the count of matches, and each further line is one project, its fields
    // joined by backticks.
    QCOMPARE(answer, QStringLiteral("1\n41`新 项目`new.example.com/reg`0.75`2`0`0"));
    // A project still under review hands out no numbers and answers with a message instead.
    QCOMPARE(service->action(wire, QStringLiteral("getinfo"), "pid=41&lock=0&size=1&mobile=&cr=0"),
             QStringLiteral("message|该项目正在审核中，暂不能获取号码"));
    // Another account's projects are not on this account's page.
    service->addAccount(QStringLiteral("projectless"), QStringLiteral("secret123"), 0, 1);
    // The project page only shows the signed-in account's own projects, whatever id the address
    // carries.
    const QString other = service->browserSession(QStringLiteral("projectless"), QStringLiteral("secret123"));
    QVERIFY(!service->get("/User/projects.aspx?added=41", other).body.contains(QStringLiteral("新 项目")));
}

// Each row changes one field of an otherwise valid form and gives the text the refusal must
// contain.
void TestServicePages::addProjectRefusals_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");
    // 60 characters against a limit of 40.
    QTest::newRow("name too long") << "name" << QString(60, u'名') << "项目名称最多40个字符";
    // A name of nothing but blanks counts as no name.
    QTest::newRow("no name") << "name"
                             << "  "
                             << "请填写项目名称";
    // Addresses with a script or data scheme are refused, so the address can't run code when
    // opened from a page.
    QTest::newRow("javascript address") << "address"
                                        << "javascript:alert(1)"
                                        << "注册页面网址";
    QTest::newRow("data address") << "address"
                                  << "data:text/html,x"
                                  << "注册页面网址";
    QTest::newRow("price") << "price"
                           << "abc"
                           << "单价须为";
    // 201 characters, one more than the limit of 200.
    QTest::newRow("notes too long") << "notes" << QString(201, u'x') << "项目说明最多200个字符";
    // Placeholder-like text has to come back exactly as typed. The echo check below inserts it
    // through a single arg, which does not scan the inserted text again.
    QTest::newRow("placeholders typed") << "price"
                                        << "%1 %2 %6"
                                        << "单价须为";
}

// All rows share the same notes, so the count at the end would find any refused form that had been
// saved anyway.
void TestServicePages::addProjectRefusals() {
    // A refused form keeps what was typed, says why next to the field, and creates nothing.
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, problem);
    const QString cookie = service->browserSession();
    const QString token = formToken(service->get("/User/Add_project.aspx", cookie).body);
    QList<QPair<QString, QString>> form{
        {"csrf", token},        {"name", "保留的名称"}, {"address", "https://keep.example/r"},
        {"price", "1.25"},      {"type", "1"},          {"recv", "10690009"},
        {"notes", "保留的说明"}};
    // Changes only the field under test and leaves the rest of the valid form as it is.
    for (auto& [name, text] : form) {
        if (name == field)
            text = value;
    }
    const HttpReply reply = service->post("/User/Add_project.aspx", form, cookie);
    QCOMPARE(reply.status, 400);
    QVERIFY2(reply.body.contains(problem), qPrintable(reply.body));
    // Every typed value comes back HTML-escaped in its value attribute. The token and the type are
    // left out: the type is a select, checked through its selected option just below.
    for (const auto& [name, text] : form) {
        if (name != u"csrf" && name != u"type")
            QVERIFY2(reply.body.contains(QStringLiteral("value=\"%1\"").arg(text.toHtmlEscaped())), qPrintable(name));
    }
    QVERIFY(reply.body.contains(QStringLiteral("<option value=\"1\" selected>")));
    // The refused page still contains the field being tested.
    QVERIFY(reply.body.contains(QStringLiteral("name=\"%1\"").arg(field)));
    QVERIFY(reply.body.contains(QStringLiteral("aria-describedby=\"problem\"")));
    // Reads the projects table directly to check that no refused post created a project.
    Transaction tx(service->db());
    Query q = service->db().query("SELECT COUNT(*) FROM projects WHERE notes = '保留的说明'");
    QVERIFY(q.next());
    QCOMPARE(q.integer(0), 0);
}

// Public pages are fetched without a cookie, and account pages with the session that the slot sets
// up.
void TestServicePages::pagesHeadersAndLayout_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("signedIn");
    for (const char* path : {"/User/login.aspx", "/register.aspx", "/htm.aspx?id=34", "/htm.aspx?id=1",
                             "/info/info.html", "/ref.aspx?q=00"})
        QTest::addRow("%s", path) << path << false;
    for (const char* path :
         {"/User/money.aspx", "/User/record.aspx", "/User/message.aspx", "/User/personal.aspx",
          "/User/Add_project.aspx", "/User/projects.aspx", "/User/password.aspx", "/User/logout.aspx"})
        QTest::addRow("%s", path) << path << true;
}

// One set of rules for every page, public and signed in: headers, layout and tables.
void TestServicePages::pagesHeadersAndLayout() {
    // Every page: the security headers, laid out to the phone's width, no script or inline style the policy
    // would block, and every table able to scroll sideways rather than squeeze its columns.
    QFETCH(QString, path);
    QFETCH(bool, signedIn);
    // static, so the setup below runs only for the first row, and the later rows of this slot
    // reuse the session, the SMS and the project it created.
    static QString cookie;
    if (cookie.isEmpty()) {
        // An SMS and a project of the account, so the record pages have rows.
        const QString wire = service->login();
        // The first field of the getinfo answer is the number. Polling it right away gets the
        // simulated SMS, which fills the message records.
        const QString number =
            service->action(wire, QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=&cr=0").section(u'|', 0, 0);
        QVERIFY(service->action(wire, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile=" + number)
                    .startsWith(number));
        cookie = service->browserSession();
        const QString token = formToken(service->get("/User/Add_project.aspx", cookie).body);
        // Type 0 and no recv or notes: the smallest form the service accepts. It gives the project
        // page a row.
        QCOMPARE(service
                     ->post("/User/Add_project.aspx",
                            {{"csrf", token},
                             {"name", "表格项目"},
                             {"address", "https://rows.example/r"},
                             {"price", "1"},
                             {"type", "0"}},
                            cookie)
                     .status,
                 303);
    }
    const HttpReply page = service->get(path.toStdString(), signedIn ? cookie : QString());
    // 400 is for the bad ticket /ref.aspx?q=00, and 404 is for /htm.aspx?id=1 while nothing is
    // published on the shared service. The headers are checked on every status.
    QVERIFY2(page.status == 200 || page.status == 400 || page.status == 404, qPrintable(QString::number(page.status)));
    const QString policy = page.headers.value(QStringLiteral("content-security-policy"));
    // Nothing loads unless a directive allows it, and styles come only from the site itself.
    QVERIFY2(policy.startsWith(QStringLiteral("default-src 'none'; style-src 'self';")), qPrintable(policy));
    QVERIFY(!policy.contains(QStringLiteral("script")) && !policy.contains(QStringLiteral("unsafe")));
    // Only the announcement page may be framed. It lacks both the frame-ancestors directive and
    // X-Frame-Options, and every other page has both.
    const bool framable = path == u"/info/info.html";
    QCOMPARE(policy.contains(QStringLiteral("frame-ancestors 'self'")), !framable);
    QCOMPARE(page.headers.contains(QStringLiteral("x-frame-options")), !framable);
    QCOMPARE(page.headers.value(QStringLiteral("x-content-type-options")), QStringLiteral("nosniff"));
    QCOMPARE(page.headers.value(QStringLiteral("referrer-policy")), QStringLiteral("same-origin"));
    QCOMPARE(page.headers.value(QStringLiteral("cache-control")), QStringLiteral("no-store"));
    // Plain HTTP: nothing that would pin the browser to HTTPS, no cookie only HTTPS may carry.
    QVERIFY(!page.headers.contains(QStringLiteral("strict-transport-security")));
    // Over plain HTTP no cookie is marked Secure. behindHttpsProxy checks the opposite.
    for (const QString& set : page.setCookies)
        QVERIFY(!set.contains(QStringLiteral("Secure")));

    QVERIFY(
        page.body.contains(QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">")));
    QVERIFY(!page.body.contains(QStringLiteral("<script")));
    QVERIFY(!page.body.contains(QStringLiteral(" style=")));
    QVERIFY(!page.body.contains(QStringLiteral("<style")));
    // The announcement page carries no style sheet at all, as plainAddresses checks, so the link
    // is required everywhere else.
    if (!framable)
        QVERIFY(page.body.contains(QStringLiteral("<link rel=\"stylesheet\" href=\"/css/site.css\">")));
    const qsizetype tables = page.body.count(QStringLiteral("<table>"));
    const bool records =
        path == u"/User/message.aspx" || path == u"/User/record.aspx" || path == u"/User/projects.aspx";
    // Outside the record pages, every table sits in a scroll wrapper. The record pages use the
    // cards wrapper instead.
    QCOMPARE(page.body.count(QStringLiteral("<div class=\"scroll\">\n<table>")), records ? 0 : tables);
    if (records) {
        // A phone shows one card a row, each value under its header; a wider screen the table, whose one long
        // text column wraps, in header and rows alike, while the others keep to one line.
        QCOMPARE(page.body.count(QStringLiteral("<div class=\"scroll cards\">\n<table>")), 1);
        // At least the header row and one data row, which the SMS and the project set up above
        // make sure of.
        const qsizetype rows = page.body.count(QStringLiteral("<tr>"));
        QVERIFY(rows >= 2);
        // One wide cell in each row, the header row included, so the wrapping column lines up from
        // top to bottom.
        QCOMPARE(page.body.count(QStringLiteral(" class=\"wide\"")), rows);
        // Every td carries a data-label, which the style sheet's card rule shows in front of the
        // value.
        QCOMPARE(page.body.count(QStringLiteral(" data-label=\"")), page.body.count(QStringLiteral("<td")));
        QVERIFY(page.body.contains(QStringLiteral("<thead><tr><th>")));
    }
    // Signed in, sign-out is a form of this session.
    QCOMPARE(page.body.contains(QStringLiteral("<form method=\"post\" action=\"/User/logout.aspx\">")), signedIn);
}

void TestServicePages::styleSheetKeepsColumnsReadable() {
    // The page links this style sheet. It must be served as CSS with nosniff, or the browser's
    // style policy would not apply it.
    const HttpReply css = service->get("/css/site.css");
    QCOMPARE(css.status, 200);
    QCOMPARE(css.contentType, QStringLiteral("text/css; charset=utf-8"));
    QCOMPARE(css.headers.value(QStringLiteral("x-content-type-options")), QStringLiteral("nosniff"));
    // Finds the first block written exactly as "selector {...}" and returns what is inside the
    // braces. A selector that is missing, or written any other way, gives an empty string, which
    // fails the contains checks.
    const auto rule = [&](const QString& selector) {
        const QRegularExpression pattern(QRegularExpression::escape(selector) + QStringLiteral(" \\{([^}]*)\\}"));
        return pattern.match(css.body).captured(1);
    };
    // On a 390 px phone no column is squeezed below two characters: cells keep to one line, and the one
    // that wraps keeps a width of many characters.
    QVERIFY(rule(QStringLiteral("th, td")).contains(QStringLiteral("white-space: nowrap")));
    const QString wide = rule(QStringLiteral("th.wide, td.wide"));
    const QRegularExpressionMatch width = QRegularExpression(QStringLiteral("min-width: (\\d+)em")).match(wide);
    // At least 2em, so the one wrapping column never narrows to a sliver.
    QVERIFY2(width.hasMatch() && width.captured(1).toInt() >= 2, qPrintable(wide));
    QVERIFY(rule(QStringLiteral(".scroll")).contains(QStringLiteral("overflow-x: auto")));
    // On a phone the record tables are cards: every value labelled, nothing kept to one line.
    const QString cards = rule(QStringLiteral(".cards td, .cards td.wide"));
    QVERIFY(cards.contains(QStringLiteral("white-space: normal")) && cards.contains(QStringLiteral("min-width: 0")));
    QVERIFY(rule(QStringLiteral(".cards td::before")).contains(QStringLiteral("content: attr(data-label)")));
    QVERIFY(rule(QStringLiteral(".cards table, .cards tbody, .cards tr, .cards td"))
                .contains(QStringLiteral("display: block")));
    // Fields fit the phone's width.
    QVERIFY(rule(QStringLiteral("input, select, textarea")).contains(QStringLiteral("width: 100%")));
}

// Every row keeps the right cookies and token except the first one, so these refusals can only
// come from the headers.
void TestServicePages::crossSiteRequestsChangeNothing_data() {
    // What a browser says when a page of another origin posts the form. The token and cookies are the right
    // ones, as if the other site had them, so only where the request comes from differs.
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<bool>("withToken");
    // The first row sends no token and no form cookie, only the session cookie a browser would
    // still attach.
    QTest::newRow("no token, no form cookie") << Headers{} << false;
    QTest::newRow("origin of another site") << Headers{{"Origin", "http://evil.example"}} << true;
    QTest::newRow("origin of another port") << Headers{{"Origin", "http://127.0.0.1:1"}} << true;
    QTest::newRow("origin null") << Headers{{"Origin", "null"}} << true;
    QTest::newRow("referer of another site") << Headers{{"Referer", "http://evil.example/x.html"}} << true;
    QTest::newRow("cross-site fetch") << Headers{{"Sec-Fetch-Site", "cross-site"}} << true;
    // A sibling site on the same registrable domain is refused as well, because only same-origin
    // counts.
    QTest::newRow("same-site fetch") << Headers{{"Sec-Fetch-Site", "same-site"}} << true;
}

// A fresh service, so the posts below can't change the shared one.
void TestServicePages::crossSiteRequestsChangeNothing() {
    QFETCH(Headers, headers);
    QFETCH(bool, withToken);
    TestService site;
    // A second account the victim would be signed in to if the forged login went through.
    site.addAccount(QStringLiteral("attacker"), QStringLiteral("secret123"), 0, 1);
    const QString session = site.browserSession();
    // Each form's token and form cookie come from a real formStart, so the only difference in each
    // request is what the row adds.
    const auto send = [&](const char* path, const QList<QPair<QString, QString>>& form, const QString& cookie) {
        const TestService::FormStart start = site.formStart(path, cookie);
        QList<QPair<QString, QString>> sent = headers;
        // Without the token, as a browser that still sends the session cookie along with another site's post.
        const QString sentCookie = withToken ? start.cookie : cookie;
        if (!sentCookie.isEmpty())
            sent.append({QStringLiteral("Cookie"), sentCookie});
        return site.request(path, withToken ? site.withToken(form, start) : form, sent);
    };
    // Counts projects straight from the database, giving -1 if the query returns no row.
    const auto projects = [&] {
        Transaction tx(site.db());
        Query q = site.db().query("SELECT COUNT(*) FROM projects");
        return q.next() ? q.integer(0) : -1;
    };
    const QString wire = site.login();
    const QString before = site.action(wire, QStringLiteral("getUserInfos"));
    const qint64 projectsBefore = projects();

    // Signing the victim in to the attacker's account, on the page the attacker chose.
    const HttpReply login = send(
        "/User/login.aspx", {{"user", "attacker"}, {"password", "secret123"}, {"next", "/User/Add_project.aspx"}}, {});
    QCOMPARE(login.status, 403);
    // A refused login may still hand out a form cookie, but never a session.
    QVERIFY(login.setCookie.isEmpty() || login.setCookie.startsWith(QStringLiteral("kelo_form=")));
    QVERIFY(login.location.isEmpty());
    const HttpReply registered =
        send("/register.aspx", {{"user", "forged"}, {"password", "secret123"}, {"password2", "secret123"}}, {});
    QCOMPARE(registered.status, 403);
    // Each state-changing post is refused. The balance, projects, password and session are all
    // checked below as unchanged.
    QCOMPARE(send("/User/money.aspx", {{"amount", "10000"}}, session).status, 403);
    QCOMPARE(send("/User/Add_project.aspx",
                  {{"name", "forged"}, {"address", "forged.example"}, {"price", "1"}, {"type", "0"}}, session)
                 .status,
             403);
    QCOMPARE(send("/User/password.aspx", {{"old", "demo123"}, {"password", "forged123"}, {"password2", "forged123"}},
                  session)
                 .status,
             403);
    QCOMPARE(send("/User/logout.aspx", {{"go", "1"}}, session).status, 403);

    // The refused logout post left the session alive.
    QCOMPARE(site.get("/User/personal.aspx", session).status, 200);
    QCOMPARE(site.action(wire, QStringLiteral("getUserInfos")), before);
    QCOMPARE(projects(), projectsBefore);
    QVERIFY(site.login(QStringLiteral("forged"), QStringLiteral("secret123")).isEmpty());
    // demo still signs in with demo123, so the refused password change did nothing.
    QVERIFY(!site.login().isEmpty());

    // From this site's own page the same form signs in.
    const TestService::FormStart own = site.formStart("/User/login.aspx");
    const HttpReply ownLogin =
        site.request("/User/login.aspx", site.withToken({{"user", "attacker"}, {"password", "secret123"}}, own),
                     {{"Origin", QStringLiteral("http://127.0.0.1:%1").arg(site.port())},
                      {"Sec-Fetch-Site", "same-origin"},
                      {"Cookie", own.cookie}});
    QCOMPARE(ownLogin.status, 303);
}

// No headers, as the client sends, or Sec-Fetch-Site none, as typing the address gives, opens the
// session. Any sign of another origin gets 403.
void TestServicePages::ticketFromAnotherSite_data() {
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");
    QTest::newRow("opened by the client") << Headers{} << 303;
    QTest::newRow("typed or opened from the desktop") << Headers{{"Sec-Fetch-Site", "none"}} << 303;
    QTest::newRow("link on another site") << Headers{{"Referer", "http://evil.example/"}} << 403;
    QTest::newRow("link on another site, referrer hidden") << Headers{{"Sec-Fetch-Site", "cross-site"}} << 403;
    // The host matches but the port does not, so this is a different origin.
    QTest::newRow("same host, other port") << Headers{{"Referer", "http://127.0.0.1:1/page"}} << 403;
    QTest::newRow("referer with user info") << Headers{{"Referer", "http://x@127.0.0.1/page"}} << 403;
}

void TestServicePages::ticketFromAnotherSite() {
    // The sign-in link is the password under a fixed key: another site can make one for any account it knows,
    // so a link followed from another site signs nobody in.
    QFETCH(Headers, headers);
    QFETCH(int, status);
    const HttpReply reply =
        service->request(ticketTarget(QStringLiteral("demo|demo123|/User/Add_project.aspx")), {}, headers);
    QCOMPARE(reply.status, status);
    // A session cookie is set on exactly the 303 rows.
    QCOMPARE(reply.setCookie.startsWith(QStringLiteral("kelo_session=")), status == 303);
    if (status == 403)
        QVERIFY(reply.body.contains(QStringLiteral("此登录链接只能从客户端打开")));
}

void TestServicePages::topUpOnlyInDemo() {
    // Without --demo (or --allow-topup) there is no top-up form, and its post is not there at all.
    TestService real(true, [](ServiceConfig& config) { config.allowTopUp = false; });
    const QString cookie = real.browserSession();
    const HttpReply page = real.get("/User/money.aspx", cookie);
    QCOMPARE(page.status, 200);
    // The balance is still shown. Only the form is gone.
    QVERIFY(page.body.contains(QStringLiteral("100.00")));
    QVERIFY(!page.body.contains(QStringLiteral("立即充值")));
    QVERIFY(!page.body.contains(QStringLiteral("action=\"/User/money.aspx\"")));
    // The token comes from the project page, because the money page has no form here to hold one.
    const QString token = formToken(real.get("/User/Add_project.aspx", cookie).body);
    const QString wire = real.login();
    // Three posts, each with a valid token, all get 404, so the route is not there at all.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(real.post("/User/money.aspx", {{"amount", "10000"}, {"csrf", token}}, cookie).status, 404);
    // demo's balance is the full starting reply, unchanged by the posts.
    QCOMPARE(real.action(wire, QStringLiteral("getUserInfos")), QStringLiteral("demo;0;100.00;10"));
}

void TestServicePages::passwordChange() {
    // A fresh service, so changing the password touches no account the other tests use.
    TestService site;
    site.addAccount(QStringLiteral("changer"), QStringLiteral("secret123"), 0, 1);
    // Two sign-ins of one account, standing for two browsers.
    const QString mine = site.browserSession(QStringLiteral("changer"), QStringLiteral("secret123"));
    const QString elsewhere = site.browserSession(QStringLiteral("changer"), QStringLiteral("secret123"));
    QVERIFY(!mine.isEmpty() && !elsewhere.isEmpty() && mine != elsewhere);
    // The token comes from the session making the change, and each post sends that session's
    // cookie.
    const TestService::FormStart start = site.formStart("/User/password.aspx", mine);
    QVERIFY(!start.token.isEmpty());
    const auto change = [&](const QString& old, const QString& password, const QString& repeat) {
        return site.post("/User/password.aspx",
                         site.withToken({{"old", old}, {"password", password}, {"password2", repeat}}, start), mine);
    };
    const HttpReply wrongOld =
        change(QStringLiteral("secret124"), QStringLiteral("better456"), QStringLiteral("better456"));
    QCOMPARE(wrongOld.status, 400);
    QVERIFY(wrongOld.body.contains(QStringLiteral("当前密码错误")));
    // A common password, the name in another case, and a repeat that doesn't match are each
    // refused just as at registration.
    QCOMPARE(change(QStringLiteral("secret123"), QStringLiteral("123456"), QStringLiteral("123456")).status, 400);
    QCOMPARE(change(QStringLiteral("secret123"), QStringLiteral("Changer"), QStringLiteral("Changer")).status, 400);
    QCOMPARE(change(QStringLiteral("secret123"), QStringLiteral("better456"), QStringLiteral("better457")).status, 400);
    // After the refusals, the old password still signs in.
    QVERIFY(!site.login(QStringLiteral("changer"), QStringLiteral("secret123")).isEmpty());

    const HttpReply changed =
        change(QStringLiteral("secret123"), QStringLiteral("better456"), QStringLiteral("better456"));
    QCOMPARE(changed.status, 303);
    // After the change the browser lands on the personal page with changed=1, which shows the
    // confirmation.
    QCOMPARE(changed.location, QStringLiteral("/User/personal.aspx?changed=1"));
    QVERIFY(site.get("/User/personal.aspx?changed=1", mine).body.contains(QStringLiteral("密码已修改")));
    // Other browsers signed in with the old password are out; this one stays.
    QCOMPARE(site.get("/User/personal.aspx", elsewhere).status, 302);
    QVERIFY(site.login(QStringLiteral("changer"), QStringLiteral("secret123")).isEmpty());
    QVERIFY(!site.login(QStringLiteral("changer"), QStringLiteral("better456")).isEmpty());
}

// publicUrl tells the service it is reached through HTTPS, even though the test talks to it over
// plain HTTP.
void TestServicePages::behindHttpsProxy() {
    // Served plain behind a proxy that speaks HTTPS to browsers: cookies only for HTTPS, and a post from the
    // plain-HTTP page of the same host is another origin.
    TestService proxied(true,
                        [](ServiceConfig& config) { config.publicUrl = QStringLiteral("https://kelo.example/"); });
    const TestService::FormStart start = proxied.formStart("/User/login.aspx");
    QVERIFY(!start.token.isEmpty());
    const auto form = proxied.withToken({{"user", "demo"}, {"password", "demo123"}}, start);
    // Each request names the public host and its own origin, with the form cookie and token in
    // place.
    const auto from = [&](const QString& origin) {
        return proxied.request("/User/login.aspx", form,
                               {{"Host", "kelo.example"}, {"Origin", origin}, {"Cookie", start.cookie}});
    };
    // The plain-HTTP origin of the same host is another origin from the HTTPS one, so the post is
    // refused.
    QCOMPARE(from(QStringLiteral("http://kelo.example")).status, 403);
    const HttpReply signedIn = from(QStringLiteral("https://kelo.example"));
    QCOMPARE(signedIn.status, 303);
    // With an HTTPS public address, the session cookie is marked Secure.
    QVERIFY2(signedIn.setCookie.contains(QStringLiteral("; Secure")), qPrintable(signedIn.setCookie));
}

// The shared service begins with nothing published, so the update check answers empty and the
// download page has nothing to offer.
void TestServicePages::updateCheckAndDownloads() {
    QCOMPARE(service->get("/client.aspx?v=1.183&t=0&u=").body, QString());
    QVERIFY(service->get("/htm.aspx?id=34").body.contains(QStringLiteral("暂无可下载的版本")));
    QCOMPARE(service->get("/htm.aspx?id=1").status, 404);

    // Different bytes from the packages service's player, so nothing can pass because of the other
    // file.
    QByteArray player(150 * 1024, '\0');
    for (int i = 0; i < player.size(); ++i)
        player[i] = static_cast<char>(i * 7);
    PublishJob job;
    job.packagesDir = service->folder() + QStringLiteral("/packages");
    job.version = QStringLiteral("1.184");
    job.playerPath = writeFile(service->folder() + QStringLiteral("/player.zip"), player);
    // This release has an updater as well, which gives the three-part update answer below.
    job.updaterPath = writeFile(service->folder() + QStringLiteral("/up.zip"), "updater");
    job.key = MinisignKey::Generate();
    PublishRelease(service->db(), job, 1'800'000'000'000);

    // Package addresses use the service's own address and port.
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(service->port());
    // The reply is the player address, the updater address and the version, joined by backticks.
    QCOMPARE(service->get("/client.aspx?v=1.183&t=0&u=").body,
             base + "download/1.184/player.zip`" + base + "download/1.184/up.zip`1.184");
    // A client that already has 1.184 gets nothing.
    QCOMPARE(service->get("/client.aspx?v=1.184&t=0&u=1.0.0.0").body, QString());
    // A version the service won't offer an update to, or one it can't parse, also gets an empty
    // answer.
    QCOMPARE(service->get("/client.aspx?v=1.1900&t=0&u=").body, QString());
    QCOMPARE(service->get("/client.aspx?v=garbage&t=0&u=").body, QString());

    const HttpReply package = service->get("/download/1.184/player.zip");
    QCOMPARE(package.status, 200);
    // The length header matches the file's size.
    QCOMPARE(package.contentLength, player.size());
    QCOMPARE(package.body.toLatin1().size(), player.size());
    // A minisign signature is published next to the package and names the file it signs.
    QVERIFY(service->get("/download/1.184/player.zip.minisig").body.contains(QStringLiteral("file:player.zip")));
    // Once a release is out, the download page links the updater.
    QVERIFY(service->get("/htm.aspx?id=34").body.contains(QStringLiteral("/download/1.184/up.zip")));

    // The same job is reused for 1.185 with no updater, so the answer's middle field turns to
    // "none".
    job.version = QStringLiteral("1.185");
    job.updaterPath.clear();
    PublishRelease(service->db(), job, 1'800'000'001'000);
    QCOMPARE(service->get("/client.aspx?v=1.184&t=0&u=").body, base + "download/1.185/player.zip`none`1.185");
}

// Each row gives a Range header and the expected status, and for a success the slice of the
// 153600-byte player that must come back.
void TestServicePages::packageDownloads_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("first"); // of the bytes answered
    QTest::addColumn<qint64>("length");
    const qint64 size = 150 * 1024;
    QTest::newRow("whole") << QByteArray() << 200 << qint64(0) << size;
    QTest::newRow("one range") << QByteArray("bytes=100-199") << 206 << qint64(100) << qint64(100);
    // From 153000 to the end: 153600 - 153000 = 600 bytes.
    QTest::newRow("open end") << QByteArray("bytes=153000-") << 206 << qint64(153000) << size - 153000;
    // A suffix range: the last 10 bytes, starting at 153590.
    QTest::newRow("last bytes") << QByteArray("bytes=-10") << 206 << size - 10 << qint64(10);
    // More than one range is refused outright.
    QTest::newRow("two ranges") << QByteArray("bytes=0-0,5-5") << 416 << qint64(0) << qint64(0);
    // "bytes=0-" followed by 2700 more ",0-" comes to 2701 ranges, each asking for the whole file,
    // and all of it is refused with 416.
    QByteArray many("bytes=0-");
    for (int i = 0; i < 2700; ++i)
        many += ",0-";
    QTest::newRow("thousands of ranges") << many << 416 << qint64(0) << qint64(0);
    // A range that starts past the last byte can't be served.
    QTest::newRow("beyond the end") << QByteArray("bytes=999999-") << 416 << qint64(0) << qint64(0);
    // A unit other than bytes is ignored, and the whole file is sent.
    QTest::newRow("not bytes: ignored") << QByteArray("lines=1-2") << 200 << qint64(0) << size;
}

void TestServicePages::packageDownloads() {
    // Packages stream from the file; the client cannot make the answer larger than the file.
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, first);
    QFETCH(qint64, length);
    // A client of its own, so the Range header reaches the service as written.
    httplib::Client client("127.0.0.1", packages->port());
    httplib::Headers headers;
    if (!range.isEmpty())
        headers.emplace("Range", range.toStdString());
    const auto reply = client.Get("/download/1.184/player.zip", headers);
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    if (status == 416) {
        QCOMPARE(QByteArray::fromStdString(reply->get_header_value("Content-Range")),
                 "bytes */" + QByteArray::number(player.size()));
        return;
    }
    // The body is exactly the requested slice, and the length header matches it.
    QCOMPARE(QByteArray::fromStdString(reply->body), player.mid(first, length));
    QCOMPARE(QByteArray::fromStdString(reply->get_header_value("Content-Length")), QByteArray::number(length));
}

// Only a published file name is served. Escapes, a NUL or a parent-directory step can't reach any
// other file.
void TestServicePages::downloadNames_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("signature") << QByteArray("/download/1.184/player.zip.minisig") << 200;
    // An escaped NUL can't cut the name short to reach the signature file, and the request gets
    // 400.
    QTest::newRow("NUL cuts nothing") << QByteArray("/download/1.184/player.zip%00.minisig") << 400;
    QTest::newRow("up and out") << QByteArray("/download/../kelo.db") << 404;
    QTest::newRow("escaped up and out") << QByteArray("/download/%2e%2e/kelo.db") << 404;
    // The release folder itself is not served as a file.
    QTest::newRow("a folder") << QByteArray("/download/1.184") << 404;
    QTest::newRow("missing") << QByteArray("/download/1.184/none.zip") << 404;
}

void TestServicePages::downloadNames() {
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QCOMPARE(packages->get(target.toStdString()).status, status);
}

// With a foreign Host header, the addresses in the update answer still point at this service.
void TestServicePages::updateAddressesIgnoreHost() {
    // The package addresses are the service's own, whatever Host the request names.
    httplib::Client client("127.0.0.1", packages->port());
    // A client at 1.0 is offered 1.184. That release has no updater, hence the "none".
    const auto reply = client.Get("/client.aspx?v=1.0&t=0&u=", {{"Host", "evil.example:80"}});
    QVERIFY(reply);
    QCOMPARE(QString::fromStdString(reply->body),
             QStringLiteral("http://127.0.0.1:%1/download/1.184/player.zip`none`1.184").arg(packages->port()));
}

// Runs every slot in order with a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestServicePages)
#include "tst_servicepages.moc"
