// Every action of http.aspx over real HTTP: its success form and each of its error words.
#include "accounts.h"
#include "database.h"
#include "schema.h"
#include "servicefixture.h"
#include "textsplit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The client's reading of a record line: grave accents become line breaks, then lines.
QStringList recordFields(QString line) {
    // The line is taken by value, so replace changes only the copy before LineSplit splits it.
    return LineSplit(line.replace(u'`', u'\n'));
}

// The numbers of a "getinfo" answer, read as the client reads them.
QStringList numbersOf(const QString& answer) {
    // An answer without '|', such as "no_data", and one that starts with "message" both give an
    // empty list; otherwise the part before the first '|' is split on ';', so "n1;n2|..." gives
    // [n1, n2].
    const QStringList fields = DelimitedSplit(answer, u'|');
    return fields.size() >= 2 && fields[0] != u"message" ? DelimitedSplit(fields[0], u';') : QStringList();
}

// Runs raw SQL in a transaction of its own and commits it.
void execute(Database& db, const char* sql) {
    Transaction tx(db);
    db.execute(sql);
    tx.commit();
}

// Gives -1 when the number is not in the numbers table.
qint64 carrierOf(Database& db, const QString& number) {
    Transaction tx(db);
    Query q = db.query("SELECT carrier FROM numbers WHERE number = ?");
    q.with(number);
    return q.next() ? q.integer(0) : -1;
}

} // namespace

// All slots share one demo service and one token, so they run against the state earlier slots
// leave behind: favourites, held numbers and balances. Most slots release what they took with
// "ReleaseMobile" and "mobile=" so the next one stays under the limit on held numbers.
class TestServiceActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void login_data();
    void login();
    void signedInRequests_data();
    void signedInRequests();
    void lockedAfterLogin();
    void userInfos();
    void favouriteProjects();
    void favouriteList();
    void catalogue_data();
    void catalogue();
    void cataloguePages();
    void getinfoWords_data();
    void getinfoWords();
    void getinfoHandsOutNumbers();
    void getinfoRefusesWithoutMoney();
    void releaseAndBlacklist();
    void codePoll();
    void sending_data();
    void sending();
    void hostileInput_data();
    void hostileInput();
    void everyActionIsPlainText();
    void signInGuard_data();
    void signInGuard();
    void accountUnderAttackStillAdmitsOwner();
    void unknownNameCostsAHash_data();
    void unknownNameCostsAHash();
    void databaseFilesPrivate();
    void requestLog();

private:
    // Built in initTestCase; signInGuard, accountUnderAttackStillAdmitsOwner, databaseFilesPrivate
    // and requestLog use a service or database of their own instead.
    std::unique_ptr<TestService> service;
    // The demo account's token from the first login, used by every slot that acts as demo.
    QString token;
};

void TestServiceActions::initTestCase() {
    // sendDelaySec is set back to 3 so that a sent message reads "sending" until the test moves
    // the clock on by 3 seconds.
    service = std::make_unique<TestService>(true, [](ServiceConfig& config) { config.sendDelaySec = 3; });
    QVERIFY(service->port() > 0);
    token = service->login();
    QCOMPARE(token.size(), 32);
    // 30 cents and at most 5 numbers, which getUserInfos shows as "poor;0;0.30;5" and which
    // getinfoRefusesWithoutMoney relies on.
    service->addAccount(QStringLiteral("poor"), QStringLiteral("secret1"), 30, 5);
}

// A locked account shows its state only with the right password; with a wrong one it gets the same
// login_error as anyone else. A missing uid or pwd is a parameter_error, an empty pwd is not.
void TestServiceActions::login_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");
    QTest::newRow("wrong password") << "uid=demo&pwd=demo124"
                                    << "login_error";
    QTest::newRow("unknown user") << "uid=nobody&pwd=demo123"
                                  << "login_error";
    QTest::newRow("empty password") << "uid=demo&pwd="
                                    << "login_error";
    QTest::newRow("locked, right password") << "uid=locked&pwd=demo123"
                                            << "account_is_locked";
    QTest::newRow("locked, wrong password") << "uid=locked&pwd=x"
                                            << "login_error";
    QTest::newRow("no password") << "uid=demo"
                                 << "parameter_error";
    QTest::newRow("no user") << "pwd=demo123"
                             << "parameter_error";
}

void TestServiceActions::login() {
    QFETCH(QString, query);
    QFETCH(QString, answer);
    // The query is appended raw after the action, so rows can leave parameters out.
    QCOMPARE(service->get(("/http.aspx?action=loginIn&" + query).toStdString()).body, answer);
}

// "TOKEN" is replaced at run time with demo's token; the row "token of another user" sends demo's
// token with uid=poor. Action names are matched with their letter case.
void TestServiceActions::signedInRequests_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("answer");
    QTest::newRow("wrong token") << "/http.aspx?action=getUserInfos&uid=demo&token=0123456789abcdef&"
                                 << "login_error";
    QTest::newRow("empty token") << "/http.aspx?action=getUserInfos&uid=demo&token=&"
                                 << "login_error";
    QTest::newRow("token of another user") << "/http.aspx?action=getUserInfos&uid=poor&token=TOKEN&"
                                           << "login_error";
    QTest::newRow("no token") << "/http.aspx?action=getUserInfos&uid=demo&"
                              << "parameter_error";
    QTest::newRow("no user") << "/http.aspx?action=getUserInfos&token=TOKEN&"
                             << "parameter_error";
    QTest::newRow("unknown action") << "/http.aspx?action=getEverything&uid=demo&token=TOKEN&"
                                    << "parameter_error";
    QTest::newRow("no action") << "/http.aspx?uid=demo&token=TOKEN&"
                               << "parameter_error";
    QTest::newRow("action in the wrong case") << "/http.aspx?action=getuserinfos&uid=demo&token=TOKEN&"
                                              << "parameter_error";
}

void TestServiceActions::signedInRequests() {
    QFETCH(QString, target);
    QFETCH(QString, answer);
    // replace works on the fetched copy, so the data row itself is unchanged.
    QCOMPARE(service->get(target.replace(QStringLiteral("TOKEN"), token).toStdString()).body, answer);
}

// The lock is set straight in the database after the token was issued, so the test shows that a
// token already given out stops working.
void TestServiceActions::lockedAfterLogin() {
    const qint64 id = service->addAccount(QStringLiteral("soonlocked"), QStringLiteral("secret1"), 0, 5);
    const QString own = service->login(QStringLiteral("soonlocked"), QStringLiteral("secret1"));
    QVERIFY(!own.isEmpty());
    {
        Transaction tx(service->db());
        service->db().query("UPDATE accounts SET locked = 1 WHERE id = ?").with(id).run();
        tx.commit();
    }
    QCOMPARE(service->action(own, QStringLiteral("getUserInfos"), {}, QStringLiteral("soonlocked")),
             QStringLiteral("account_is_locked"));
}

void TestServiceActions::userInfos() {
    // Only the first two fields are compared because demo's balance changes as other slots take
    // numbers.
    QCOMPARE(service->action(token, QStringLiteral("getUserInfos")).section(u';', 0, 1), QStringLiteral("demo;0"));
    const QString other = service->login(QStringLiteral("poor"), QStringLiteral("secret1"));
    QCOMPARE(service->action(other, QStringLiteral("getUserInfos"), {}, QStringLiteral("poor")),
             QStringLiteral("poor;0;0.30;5"));
    // Each login gives a new token; the earlier ones stay valid.
    QVERIFY(service->login() != token);
    // The token from initTestCase still works after the extra login.
    QVERIFY(service->action(token, QStringLiteral("getUserInfos")).startsWith(QStringLiteral("demo;")));
}

// With type=0 and an empty key the first line is the count, 3, followed by one record per
// favourite; together they cover the types 0, 1 and 2.
void TestServiceActions::favouriteProjects() {
    const QStringList lines = LineSplit(service->action(token, QStringLiteral("getfavpro"), "type=0&key="));
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QStringLiteral("3"));
    QSet<QString> types;
    for (const QString& line : lines.mid(1)) {
        const QStringList fields = recordFields(line);
        QVERIFY2(fields.size() >= 8, qPrintable(line)); // the client skips shorter lines
        types.insert(fields[4]);
        QVERIFY(fields[3].toDouble() > 0);
        // Receiving numbers only for projects that send.
        QCOMPARE(fields[7].isEmpty(), fields[4] == u"0");
    }
    QCOMPARE(types, (QSet<QString>{"0", "1", "2"}));

    // A search matches the name in any letter case, Chinese keywords as UTF-8 escapes.
    QVERIFY(service->action(token, QStringLiteral("setfav"), "favtype=0&pid=9").startsWith(QStringLiteral("OK|")));
    const QStringList found = LineSplit(service->action(token, QStringLiteral("getfavpro"), "type=1&key=aBC"));
    // A count line and one record: the name is found even though its letter case differs from the
    // key.
    QCOMPARE(found.size(), 2);
    QCOMPARE(recordFields(found[1]).at(1), QStringLiteral("Abc游戏"));
    const QStringList chinese = LineSplit(service->action(token, QStringLiteral("getfavpro"), "type=1&key=海豚"));
    QCOMPARE(chinese.value(0), QStringLiteral("1"));
    // No match gives the bare count "0" with no records; type=2 is refused.
    QCOMPARE(service->action(token, QStringLiteral("getfavpro"), "type=1&key=没有这个"), QStringLiteral("0"));
    QCOMPARE(service->action(token, QStringLiteral("getfavpro"), "type=2&key="), QStringLiteral("parameter_error"));
    QVERIFY(service->action(token, QStringLiteral("setfav"), "favtype=1&pid=9").startsWith(QStringLiteral("OK|")));
}

void TestServiceActions::favouriteList() {
    const QString other = service->login(QStringLiteral("poor"), QStringLiteral("secret1"));
    const auto as = [&](const QString& action, const QString& parameters) {
        return service->action(other, action, parameters, QStringLiteral("poor"));
    };
    // "null" is the answer for an account with no favourites, both before any setfav and after the
    // last one is removed.
    QCOMPARE(as(QStringLiteral("getfavlist"), {}), QStringLiteral("null"));
    // The unknown id 999999 is left out; the answer lists the favourites held, each followed by a
    // comma.
    QCOMPARE(as(QStringLiteral("setfav"), "favtype=0&pid=12,34,999999"), QStringLiteral("OK|12,34,"));
    // Adding 12 a second time changes nothing.
    QCOMPARE(as(QStringLiteral("setfav"), "favtype=0&pid=12"), QStringLiteral("OK|12,34,"));
    QCOMPARE(as(QStringLiteral("getfavlist"), {}), QStringLiteral("OK|12,34,"));
    QCOMPARE(as(QStringLiteral("setfav"), "favtype=1&pid=12"), QStringLiteral("OK|34,"));
    // Removing the last one still answers a list line that the client can read.
    const QString emptied = as(QStringLiteral("setfav"), "favtype=1&pid=34");
    // After "OK|" the emptied answer holds nothing but '@' characters, so its second line is empty
    // once they are removed.
    QStringList lines = LineSplit(QString(emptied).replace(u'|', u'\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("OK"));
    QCOMPARE(lines[1].remove(u'@'), QString());
    QCOMPARE(as(QStringLiteral("getfavlist"), {}), QStringLiteral("null"));
    // Rejected in turn: favtype 2, an empty pid, a list with a non-numeric id, and no pid at all.
    for (const char* bad : {"favtype=2&pid=12", "favtype=0&pid=", "favtype=0&pid=12,x", "favtype=0"})
        QCOMPARE(as(QStringLiteral("setfav"), QString::fromLatin1(bad)), QStringLiteral("parameter_error"));
}

// Totals of the demo catalogue: 40 projects in all. "%" and "_" match nothing, so the keyword is
// not read as a LIKE wildcard, which would have matched all 40.
void TestServiceActions::catalogue_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("total");
    QTest::newRow("all") << "protype=0&keystr=&favtype=0"
                         << "40";
    QTest::newRow("receiving") << "protype=1&keystr=&favtype=0"
                               << "28";
    QTest::newRow("sending") << "protype=2&keystr=&favtype=0"
                             << "6";
    QTest::newRow("both") << "protype=3&keystr=&favtype=0"
                          << "6";
    QTest::newRow("favourites") << "protype=0&keystr=&favtype=1"
                                << "3";
    QTest::newRow("favourites that send") << "protype=2&keystr=&favtype=1"
                                          << "1";
    QTest::newRow("keyword, any case") << "protype=0&keystr=minigo&favtype=0"
                                       << "1";
    QTest::newRow("chinese keyword") << "protype=0&keystr=外卖&favtype=0"
                                     << "2";
    QTest::newRow("keyword with %") << "protype=0&keystr=%&favtype=0"
                                    << "0";
    QTest::newRow("keyword with _") << "protype=0&keystr=_&favtype=0"
                                    << "0";
    QTest::newRow("nothing matches") << "protype=0&keystr=没有这个&favtype=0"
                                     << "0";
    QTest::newRow("bad type") << "protype=4&keystr=&favtype=0"
                              << "parameter_error";
    QTest::newRow("no favourites filter") << "protype=0&keystr="
                                          << "parameter_error";
}

void TestServiceActions::catalogue() {
    QFETCH(QString, parameters);
    QFETCH(QString, total);
    // The first line is the total of matches whatever page is asked for.
    const QString answer =
        service->action(token, QStringLiteral("getprolist"), QStringLiteral("pagesize=15&ipageno=1&") + parameters);
    QCOMPARE(LineSplit(answer).value(0), total);
}

// 40 projects in pages of 15 give 15, 15, 10 and then 0 records, each page still reporting 40; the
// seen set shows no project on two pages.
void TestServiceActions::cataloguePages() {
    QSet<QString> seen;
    const QList<int> expected{15, 15, 10, 0};
    for (int page = 1; page <= 4; ++page) {
        const QStringList lines =
            LineSplit(service->action(token, QStringLiteral("getprolist"),
                                      QStringLiteral("pagesize=15&ipageno=%1&protype=0&keystr=&favtype=0").arg(page)));
        QCOMPARE(lines.value(0), QStringLiteral("40"));
        QCOMPARE(lines.size() - 1, expected[page - 1]);
        for (const QString& line : lines.mid(1)) {
            const QStringList fields = recordFields(line);
            QCOMPARE(fields.size(), 7);
            // The sixth field holds only 1 or 0.
            QVERIFY(fields[5] == u"1" || fields[5] == u"0");
            // The seventh field marks the account's favourites.
            const bool favourite = QStringList{"1", "10", "13"}.contains(fields[0]);
            QCOMPARE(fields[6], favourite ? QStringLiteral("1") : QStringLiteral("0"));
            seen.insert(fields[0]);
        }
    }
    QCOMPARE(seen.size(), 40);
    // A page size of 0 and a page number of 0 are both refused.
    QCOMPARE(service->action(token, QStringLiteral("getprolist"), "pagesize=0&ipageno=1&protype=0&keystr=&favtype=0"),
             QStringLiteral("parameter_error"));
    QCOMPARE(service->action(token, QStringLiteral("getprolist"), "pagesize=15&ipageno=0&protype=0&keystr=&favtype=0"),
             QStringLiteral("parameter_error"));
}

// demo may hold at most 10 numbers, so a size of 11 is over the limit at once. A project under
// review answers a "message|" line, which numbersOf reads as no numbers. A number that is not in
// the pool gets its own word.
void TestServiceActions::getinfoWords_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("answer");
    QTest::newRow("number not in the pool") << "pid=1&lock=0&size=1&mobile=19999999999&cr=0"
                                            << "mobile_notexists";
    QTest::newRow("too many at once") << "pid=1&lock=0&size=11&mobile=&cr=0"
                                      << "max_count_disable";
    QTest::newRow("project under review") << "pid=24&lock=0&size=1&mobile=&cr=0"
                                          << "message|该项目正在审核中，暂不能获取号码";
    QTest::newRow("unknown project") << "pid=4000&lock=0&size=1&mobile=&cr=0"
                                     << "parameter_error";
    QTest::newRow("bad carrier") << "pid=1&lock=0&size=1&mobile=&cr=5"
                                 << "parameter_error";
    QTest::newRow("bad lock") << "pid=1&lock=2&size=1&mobile=&cr=0"
                              << "parameter_error";
    QTest::newRow("size 0") << "pid=1&lock=0&size=0&mobile=&cr=0"
                            << "parameter_error";
    QTest::newRow("letters in the number") << "pid=1&lock=0&size=1&mobile=1331234abcd&cr=0"
                                           << "parameter_error";
    QTest::newRow("no size") << "pid=1&lock=0&mobile=&cr=0"
                             << "parameter_error";
}

void TestServiceActions::getinfoWords() {
    QFETCH(QString, parameters);
    QFETCH(QString, answer);
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), parameters), answer);
}

// cr=3 asks for carrier 3, and the numbers handed out are checked against the carrier stored in
// the numbers table.
void TestServiceActions::getinfoHandsOutNumbers() {
    const QString answer = service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=2&mobile=&cr=3");
    const QStringList numbers = numbersOf(answer);
    QCOMPARE(numbers.size(), 2);
    for (const QString& number : numbers)
        QCOMPARE(carrierOf(service->db(), number), 3);
    // A number held by anyone is busy, also for its holder.
    const QString other = service->login(QStringLiteral("poor"), QStringLiteral("secret1"));
    QCOMPARE(service->action(other, QStringLiteral("getinfo"), "pid=2&lock=0&size=1&mobile=" + numbers[0] + "&cr=0",
                             QStringLiteral("poor")),
             QStringLiteral("mobile_busy"));
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=1&mobile=" + numbers[1] + "&cr=0"),
             QStringLiteral("mobile_busy"));
    // The limit counts the numbers already held: 2 held, 9 more would make 11.
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=9&mobile=&cr=0"),
             QStringLiteral("max_count_disable"));

    // No free number of the carrier: the account has blacklisted all 170 numbers for the project but one.
    execute(service->db(), "INSERT INTO blacklist(account_id, project_id, number, added_at) "
                           "SELECT 1, 2, number, 0 FROM numbers WHERE carrier = 4 AND number NOT IN "
                           "(SELECT number FROM numbers WHERE carrier = 4 AND number NOT IN "
                           "(SELECT number FROM leases WHERE released_at IS NULL) LIMIT 1)");
    // One free number cannot fill a request for two, so the whole request gets no_data rather than
    // a single number.
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=2&mobile=&cr=4"),
             QStringLiteral("no_data"));
    const QStringList last =
        numbersOf(service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=1&mobile=&cr=4"));
    QCOMPARE(last.size(), 1);
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=1&mobile=&cr=4"),
             QStringLiteral("no_data"));
    // An empty mobile releases every number demo holds, so later slots start from none; the
    // blacklist rows stay, and they apply to project 2 only.
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), QStringLiteral("mobile=")), QStringLiteral("OK"));
}

void TestServiceActions::getinfoRefusesWithoutMoney() {
    // 0.30 left: one number of a 0.20 project, not two, and not a second while the first is unpaid.
    const QString other = service->login(QStringLiteral("poor"), QStringLiteral("secret1"));
    const auto getinfo = [&](const char* parameters) {
        return service->action(other, QStringLiteral("getinfo"), QString::fromLatin1(parameters),
                               QStringLiteral("poor"));
    };
    // A request for two is refused as a whole with the same message as the third request below.
    QCOMPARE(getinfo("pid=13&lock=0&size=2&mobile=&cr=0"), QStringLiteral("message|余额不足，请先充值"));
    QCOMPARE(numbersOf(getinfo("pid=13&lock=0&size=1&mobile=&cr=0")).size(), 1);
    QCOMPARE(getinfo("pid=13&lock=0&size=1&mobile=&cr=0"), QStringLiteral("message|余额不足，请先充值"));
    // Leaves poor holding no numbers for the slots that follow.
    QCOMPARE(service->action(other, QStringLiteral("ReleaseMobile"), QStringLiteral("mobile="), QStringLiteral("poor")),
             QStringLiteral("OK"));
}

void TestServiceActions::releaseAndBlacklist() {
    const QStringList numbers =
        numbersOf(service->action(token, QStringLiteral("getinfo"), "pid=3&lock=0&size=3&mobile=&cr=0"));
    // Three numbers of project 3: the first is released and asked for again, the other two are
    // blacklisted.
    QCOMPARE(numbers.size(), 3);
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), "mobile=" + numbers[0]), QStringLiteral("OK"));
    // A released number can be asked for by name again.
    QCOMPARE(numbersOf(service->action(token, QStringLiteral("getinfo"),
                                       "pid=3&lock=0&size=1&mobile=" + numbers[0] + "&cr=0")),
             QStringList{numbers[0]});

    QCOMPARE(service->action(token, QStringLiteral("addIgnoreList"), "pid=3&mobiles=" + numbers[1]),
             QStringLiteral("1"));
    // An unknown number in the list, 19999999999, does not stop the others being added; the answer
    // is still "1".
    QCOMPARE(service->action(token, QStringLiteral("addIgnoreList"), "pid=3&mobiles=" + numbers[2] + ",19999999999"),
             QStringLiteral("1"));
    // Blacklisted for this project: released, and never handed to this account for it again.
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=3&lock=0&size=1&mobile=" + numbers[1] + "&cr=0"),
             QStringLiteral("mobile_busy"));
    // The blacklist is per project: the same number is still handed out for project 4.
    QCOMPARE(numbersOf(service->action(token, QStringLiteral("getinfo"),
                                       "pid=4&lock=0&size=1&mobile=" + numbers[1] + "&cr=0")),
             QStringList{numbers[1]});
    // Twenty draws, each released at once, never bring back either blacklisted number for project
    // 3.
    for (int i = 0; i < 20; ++i) {
        const QStringList more =
            numbersOf(service->action(token, QStringLiteral("getinfo"), "pid=3&lock=0&size=1&mobile=&cr=0"));
        QCOMPARE(more.size(), 1);
        QVERIFY(more[0] != numbers[1] && more[0] != numbers[2]);
        QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), "mobile=" + more[0]), QStringLiteral("OK"));
    }
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), QStringLiteral("mobile=")), QStringLiteral("OK"));
    // After releasing everything demo holds again 10 numbers at once: 10 numbers with 9 ';'
    // between them.
    QCOMPARE(service->action(token, QStringLiteral("getinfo"), "pid=3&lock=0&size=10&mobile=&cr=0").count(u';'), 9);
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), QStringLiteral("mobile=")), QStringLiteral("OK"));
    // Rejected: an empty list, a non-numeric list, an unknown project and no pid.
    for (const char* bad : {"pid=3&mobiles=", "pid=3&mobiles=abc", "pid=4000&mobiles=13300000000", "mobiles=1"})
        QCOMPARE(service->action(token, QStringLiteral("addIgnoreList"), QString::fromLatin1(bad)),
                 QStringLiteral("parameter_error"));
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), QStringLiteral("mobile=12ab")),
             QStringLiteral("parameter_error"));
}

void TestServiceActions::codePoll() {
    // One number of project 1 is taken for the code poll.
    const QString number =
        numbersOf(service->action(token, QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=&cr=0")).value(0);
    QVERIFY(!number.isEmpty());
    const QString poll = "pid=1&mobile=" + number;
    // The first poll answers the number, '|' and the fixed message text with a six-digit code.
    const QString answer = service->action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll);
    QVERIFY2(QRegularExpression(QStringLiteral("^%1\\|【某某网】您的验证码是\\d{6}，5分钟内有效。$").arg(number))
                 .match(answer)
                 .hasMatch(),
             qPrintable(answer));
    // The same code is not given twice; the next poll answers not_receive.
    QCOMPARE(service->action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll), QStringLiteral("not_receive"));
    // Polling under a project other than the lease's, or with no number, is refused.
    QCOMPARE(service->action(token, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=2&mobile=" + number),
             QStringLiteral("parameter_error"));
    QCOMPARE(service->action(token, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile="),
             QStringLiteral("parameter_error"));
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), "mobile=" + number), QStringLiteral("OK"));
    // Once the number is released its lease cannot be polled any more.
    QCOMPARE(service->action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll),
             QStringLiteral("parameter_error"));
}

// recv must be a recipient the project offers; content is escaped beforehand and goes into the URL
// raw; state is what getSmsStatus answers after the send delay. A rejected send leaves no_sms, and
// content containing FAIL ends in "fail".
void TestServiceActions::sending_data() {
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("recv");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("state");
    QTest::newRow("send-only project") << 10 << "106901001"
                                       << "hello%20world"
                                       << "OK"
                                       << "succ";
    QTest::newRow("send and receive") << 13 << "106901302"
                                      << "%E4%BD%A0%E5%A5%BD"
                                      << "OK"
                                      << "succ";
    QTest::newRow("the word fail") << 13 << "106901301"
                                   << "please%20FAIL%20now"
                                   << "OK"
                                   << "fail";
    QTest::newRow("recipient not offered") << 10 << "106901301"
                                           << "hello"
                                           << "parameter_error"
                                           << "no_sms";
    QTest::newRow("no recipient") << 10 << ""
                                  << "hello"
                                  << "parameter_error"
                                  << "no_sms";
    QTest::newRow("empty text") << 10 << "106901001"
                                << ""
                                << "parameter_error"
                                << "no_sms";
    QTest::newRow("receive-only project") << 1 << "106901001"
                                          << "hello"
                                          << "parameter_error"
                                          << "no_sms";
}

// Each row takes a fresh number of its project, which must have no message before the send, and
// releases it at the end so demo stays under its limit of 10.
void TestServiceActions::sending() {
    QFETCH(int, pid);
    QFETCH(QString, recv);
    QFETCH(QString, content);
    QFETCH(QString, answer);
    QFETCH(QString, state);
    const QString number = numbersOf(service->action(token, QStringLiteral("getinfo"),
                                                     QStringLiteral("pid=%1&lock=0&size=1&mobile=&cr=0").arg(pid)))
                               .value(0);
    QVERIFY(!number.isEmpty());
    const QString lease = QStringLiteral("pid=%1&mobile=%2").arg(pid).arg(number);
    QCOMPARE(service->action(token, QStringLiteral("getSmsStatus"), lease), QStringLiteral("no_sms"));
    // Sent as the task frame sends it: the text escaped beforehand, no pipeline encoding.
    const QString target = QStringLiteral("/http.aspx?action=sendSms&uid=demo&token=%1&%2&recv=%3&content=%4")
                               .arg(token, lease, recv, content);
    // get sends the target unencoded, so the escaped content reaches the service as written.
    QCOMPARE(service->get(target.toStdString()).body, answer);
    if (answer == u"OK") {
        QCOMPARE(service->action(token, QStringLiteral("getSmsStatus"), lease), QStringLiteral("sending"));
        // The 3-second delay set in initTestCase passes on the manual clock, after which the
        // message reaches its final state.
        service->clock().advanceSeconds(3);
    }
    QCOMPARE(service->action(token, QStringLiteral("getSmsStatus"), lease), state);
    QCOMPARE(service->action(token, QStringLiteral("getSmsStatus"), QStringLiteral("pid=%1&mobile=").arg(pid)),
             QStringLiteral("parameter_error"));
    QCOMPARE(service->action(token, QStringLiteral("ReleaseMobile"), "mobile=" + number), QStringLiteral("OK"));
    // After release the lease is gone, so asking for its status is refused.
    QCOMPARE(service->action(token, QStringLiteral("getSmsStatus"), lease), QStringLiteral("parameter_error"));
}

// Each query goes raw after "/http.aspx?". Answers are compared on their first line only, so rows
// that return records check the count. The keyword rows with SQL text, broken UTF-8 and a NUL byte
// match nothing; the repeated type reads as type=0 and gives demo's 3 favourites; a pid too long
// for a number and a negative size are refused.
void TestServiceActions::hostileInput_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("answer");
    QTest::newRow("sql in the user name") << "action=loginIn&uid=demo'%20OR%20'1'='1&pwd=x"
                                          << "login_error";
    QTest::newRow("sql in the token") << "action=getUserInfos&uid=demo&token='%20OR%201=1--&"
                                      << "login_error";
    QTest::newRow("sql in a keyword")
        << "action=getprolist&uid=demo&token=TOKEN&pagesize=15&ipageno=1&protype=0&keystr=x');DROP%20TABLE%20"
           "projects;--&favtype=0"
        << "0";
    QTest::newRow("broken utf-8") << "action=getfavpro&uid=demo&token=TOKEN&type=1&key=%FF%FE%C0"
                                  << "0";
    QTest::newRow("gbk keyword") << "action=getfavpro&uid=demo&token=TOKEN&type=1&key=%BA%A3%EB%E0"
                                 << "1";
    QTest::newRow("nul byte") << "action=getfavpro&uid=demo&token=TOKEN&type=1&key=a%00b"
                              << "0";
    QTest::newRow("repeated parameter, first counts") << "action=getfavpro&uid=demo&token=TOKEN&type=0&type=9&key="
                                                      << "3";
    QTest::newRow("huge number") << "action=getinfo&uid=demo&token=TOKEN&pid=99999999999999999999999&lock=0&size=1"
                                    "&mobile=&cr=0"
                                 << "parameter_error";
    QTest::newRow("negative size") << "action=getinfo&uid=demo&token=TOKEN&pid=1&lock=0&size=-1&mobile=&cr=0"
                                   << "parameter_error";
    QTest::newRow("long keyword") << "action=getprolist&uid=demo&token=TOKEN&pagesize=15&ipageno=1&protype=0&keystr=" +
                                         QString(6000, u'x') + "&favtype=0"
                                  << "0";
}

// replace works on the fetched row copy before it is sent.
void TestServiceActions::hostileInput() {
    QFETCH(QString, query);
    QFETCH(QString, answer);
    const QString body =
        service->get(("/http.aspx?" + query.replace(QStringLiteral("TOKEN"), token)).toStdString()).body;
    QCOMPARE(LineSplit(body).value(0), answer);
    // The catalogue still totals 40 after each row, so no hostile input changed the projects.
    QCOMPARE(LineSplit(service->action(token, QStringLiteral("getprolist"),
                                       "pagesize=15&ipageno=1&protype=0&keystr=&favtype=0"))
                 .value(0),
             QStringLiteral("40"));
}

// Includes an unknown action: its error word must also come with status 200 and the same content
// type.
void TestServiceActions::everyActionIsPlainText() {
    // The client takes anything else for a page of something on the way.
    for (const char* action :
         {"loginIn", "getUserInfos", "getfavpro", "getfavlist", "setfav", "getprolist", "getinfo", "ReleaseMobile",
          "addIgnoreList", "getVcodeAndHoldMobilenum", "sendSms", "getSmsStatus", "nosuchaction"}) {
        const HttpReply reply = service->get(
            QStringLiteral("/http.aspx?action=%1&uid=demo&token=%2&").arg(QLatin1String(action), token).toStdString());
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.contentType, QStringLiteral("text/plain; charset=utf-8"));
    }
}

void TestServiceActions::signInGuard_data() {
    QTest::addColumn<QStringList>("failedNames"); // wrong passwords first, all from 127.0.0.2
    QTest::addColumn<QString>("user");            // then the right password of this account
    QTest::addColumn<QString>("from");            // from this address
    QTest::addColumn<bool>("refused");
    const QStringList fiveOnDemo(5, QStringLiteral("demo"));
    QTest::newRow("five failures of the account") << fiveOnDemo << "demo"
                                                  << "127.0.0.2" << true;
    QTest::newRow("five failures, the owner elsewhere") << fiveOnDemo << "demo"
                                                        << "127.0.0.3" << false;
    QTest::newRow("four failures of the account") << QStringList(4, QStringLiteral("demo")) << "demo"
                                                  << "127.0.0.2" << false;
    QTest::newRow("another account meanwhile") << fiveOnDemo << "poor"
                                               << "127.0.0.2" << false;
    QTest::newRow("many names from one address")
        << QStringList{"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"} << "poor"
        << "127.0.0.2" << true;
}

void TestServiceActions::signInGuard() {
    // Guessing is slowed down per account and address and per address, never for the owner elsewhere; the
    // clock moves the window on.
    QFETCH(QStringList, failedNames);
    QFETCH(QString, user);
    QFETCH(QString, from);
    QFETCH(bool, refused);
    // Each row gets a service of its own, so failures do not carry over into other rows or into
    // the shared service.
    TestService guarded(true, [](ServiceConfig& config) { config.signInFailuresPerAddress = 8; });
    guarded.addAccount(QStringLiteral("poor"), QStringLiteral("secret1"), 30, 5);
    for (const QString& name : failedNames)
        QVERIFY(guarded.loginFrom(QStringLiteral("127.0.0.2"), name, QStringLiteral("wrong1")).isEmpty());
    const QString password = user == u"demo" ? QStringLiteral("demo123") : QStringLiteral("secret1");
    QCOMPARE(guarded.loginFrom(from, user, password).isEmpty(), refused);
    // Ten minutes on the manual clock are enough for any of the refusals above to lift.
    guarded.clock().advanceSeconds(10 * 60);
    QVERIFY(!guarded.loginFrom(from, user, password).isEmpty());
}

void TestServiceActions::accountUnderAttackStillAdmitsOwner() {
    // Failures on one account from many addresses make its sign-ins from failing addresses wait, but never
    // refuse the right password, and never keep the owner at an address that has not failed waiting.
    TestService guarded(true, [](ServiceConfig& config) {
        config.signInFailuresBeforeDelay = 4;
        config.signInDelayStepMs = 5000;
    });
    for (int i = 2; i < 6; ++i)
        QVERIFY(guarded.loginFrom(QStringLiteral("127.0.0.%1").arg(i), QStringLiteral("demo"), QStringLiteral("wrong1"))
                    .isEmpty());
    QElapsedTimer waited;
    waited.start();
    QVERIFY(!guarded.loginFrom(QStringLiteral("127.0.0.2")).isEmpty());
    // This waits on real time, not the manual clock, so the slot takes at least 5 seconds to run.
    QVERIFY(waited.elapsed() >= 5000);
    waited.start();
    QVERIFY(!guarded.loginFrom(QStringLiteral("127.0.0.9")).isEmpty());
    QVERIFY2(waited.elapsed() < 5000, qPrintable(QStringLiteral("%1 ms").arg(waited.elapsed())));
}

void TestServiceActions::unknownNameCostsAHash_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "demo"
                                    << "wrong1";
    QTest::newRow("unknown name") << "nobody"
                                  << "wrong1";
    QTest::newRow("empty password") << "demo"
                                    << "";
}

// In every row, the unknown name included, the verifier must be called exactly once, and with an
// Argon2id hash.
void TestServiceActions::unknownNameCostsAHash() {
    // One Argon2id check whatever is wrong, so that the time of the answer tells nothing about the name.
    QStringList hashes;
    // The verifier records each hash it is given and then checks it as the service would.
    const auto check = [&](const QString& password, const QString& hash) {
        hashes.append(hash);
        return VerifyPassword(password, hash);
    };
    QFETCH(QString, user);
    QFETCH(QString, password);
    // Authenticate takes the verifier as an argument, so the checks can be counted directly rather
    // than timed.
    QVERIFY(!Accounts::Authenticate(service->db(), user, password, check));
    QCOMPARE(hashes.size(), 1);
    QVERIFY(hashes[0].startsWith(QStringLiteral("$argon2id$")));
}

void TestServiceActions::databaseFilesPrivate() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("new.db"));
    {
        // The files are checked while the database is still open, since SQLite's -wal and -shm
        // files can be removed when the last connection closes.
        Database db(path);
        PrepareSchema(db);
        for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
            QVERIFY2(QFile::exists(file), qPrintable(file));
            // Neither the group nor others may read or write any of the three files.
            QCOMPARE(QFile::permissions(file) &
                         (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                     QFile::Permissions());
        }
    }
}

void TestServiceActions::requestLog() {
    // One line per request, with the first word of the answer and never a password or token.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("service.log"));
    // A separate service writes the log, so the shared service's traffic stays out of it and
    // demo's data is still untouched.
    TestService logged(true, [&](ServiceConfig& config) { config.logPath = log; });
    const QString wire = logged.login(QStringLiteral("demo"), QStringLiteral("demo123"));
    QCOMPARE(logged.action(wire, QStringLiteral("getUserInfos")), QStringLiteral("demo;0;100.00;10"));
    // This request shows up in the log as "client-start".
    QCOMPARE(logged.get("/check.txt").status, 200);
    // The numbers a request was about: all that a "getinfo" handed out, the one polled or released, all of them.
    const QStringList numbers =
        numbersOf(logged.action(wire, QStringLiteral("getinfo"), "pid=2&lock=0&size=2&mobile=&cr=0"));
    QCOMPARE(numbers.size(), 2);
    logged.action(wire, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=2&mobile=" + numbers[1]);
    logged.action(wire, QStringLiteral("ReleaseMobile"), "mobile=" + numbers[0]);
    logged.action(wire, QStringLiteral("ReleaseMobile"), "mobile=");
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // Seven lines, one for each of the seven requests made above, in order.
    QCOMPARE(lines.size(), 7);
    // Each line ends with the address, the action, the user, the numbers involved ("-" for none,
    // "all" for a release of everything) and the first word of the answer. For getinfo that word
    // is the first number handed out.
    const QStringList ends{QStringLiteral(" 127.0.0.1 loginIn demo - OK"),
                           QStringLiteral(" 127.0.0.1 getUserInfos demo - demo"),
                           QStringLiteral(" 127.0.0.1 client-start - - OK"),
                           QStringLiteral(" 127.0.0.1 getinfo demo ") + numbers.join(u',') + u' ' + numbers[0],
                           QStringLiteral(" 127.0.0.1 getVcodeAndHoldMobilenum demo ") + numbers[1] + u' ',
                           QStringLiteral(" 127.0.0.1 ReleaseMobile demo ") + numbers[0] + QStringLiteral(" OK"),
                           QStringLiteral(" 127.0.0.1 ReleaseMobile demo all OK")};
    for (int n = 0; n < ends.size(); ++n)
        QVERIFY2(n == 4 ? lines[n].contains(ends[n]) : lines[n].endsWith(ends[n]), qPrintable(lines[n]));
    for (const QString& line : lines) {
        QVERIFY(!line.contains(QStringLiteral("demo123")));
        QVERIFY(!line.contains(wire));
    }
    // The log may not be readable by the group or others.
    QCOMPARE(QFile::permissions(log) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestServiceActions)
#include "tst_serviceactions.moc"
