// The simulated phone network: when SMS reach leases, how a locked lease keeps receiving, charging, expiry.
#include "database.h"
#include "servicefixture.h"
#include "textsplit.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Returns the number from a getinfo answer: the first ';' part of the first '|' field. For
// example, "13300000000;x|y" gives "13300000000". It returns empty when there are fewer than two
// '|' fields (for example "max_count_disable") or when the first field is "message".
QString numberOf(const QString& getinfoAnswer) {
    const QStringList fields = DelimitedSplit(getinfoAnswer, u'|');
    return fields.size() >= 2 && fields[0] != u"message" ? DelimitedSplit(fields[0], u';').value(0) : QString();
}

// The code inside the SMS of a poll answer ("number|text") of a demo template.
QString codeOf(const QString& answer) {
    // Everything after the first '|'. The pattern is not anchored, so it takes the first six
    // uppercase letters or digits in a row, even inside a longer run. It gives an empty string
    // when there are none.
    const QString sms = answer.section(u'|', 1);
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("([A-Z0-9]{6})")).match(sms);
    return m.captured(1);
}

// The balance is the third ';' field of getUserInfos: "payer;0;10.00;5" gives "10.00".
QString balanceOf(const TestService& service, const QString& token, const QString& user = QStringLiteral("demo")) {
    return service.action(token, QStringLiteral("getUserInfos"), {}, user).section(u';', 2, 2);
}

// Reads the database directly, not over HTTP. It counts the account's money_log rows with a
// negative amount, which means one row per charge. It returns -1 only when the count query yields
// no row.
int chargesOf(TestService& service, const QString& user) {
    Transaction tx(service.db());
    Query q = service.db().query("SELECT count(*) FROM money_log m JOIN accounts a ON a.id = m.account_id "
                                 "WHERE a.name = ? AND m.amount < 0");
    q.with(user);
    return q.next() ? static_cast<int>(q.integer(0)) : -1;
}

} // namespace

// Each test controls time through the fixture's clock, so delays, repeats and expiry are checked
// at exact second boundaries without waiting.
class TestServiceDelivery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void templates_data();
    void templates();
    void waitsForTheDelay();
    void lockedLeaseKeepsReceiving();
    void lockedLeaseCatchesUp();
    void chargedOncePerLease();
    void sendOnlyLeaseChargedWhenItSends();
    void forgottenLeaseExpires();
};

// Each row maps a project to a regular expression that the whole SMS must match, since the pattern
// is anchored at both ends. For project 3, the lookaheads require at least one letter and at least
// one digit among the six characters.
void TestServiceDelivery::templates_data() {
    QTest::addColumn<int>("pid");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("code after the keyword") << 1 << "^【某某网】您的验证码是\\d{6}，5分钟内有效。$";
    QTest::newRow("code before the keyword") << 2 << "^【测试】\\d{6}（注册验证码），请在20分钟内完成注册。$";
    QTest::newRow("letters and digits") << 3
                                        << "^【星河视频】验证码：(?=[A-Z0-9]*[A-Z])(?=[A-Z0-9]*\\d)[A-Z0-9]{6}，"
                                           "请勿泄露给他人。$";
}

// Three leases per project. With the fixture's default settings, the SMS is already there on the
// first poll. All three codes must differ.
void TestServiceDelivery::templates() {
    QFETCH(int, pid);
    QFETCH(QString, pattern);
    TestService service;
    const QString token = service.login();
    QSet<QString> codes;
    for (int i = 0; i < 3; ++i) {
        const QString number = numberOf(service.action(token, QStringLiteral("getinfo"),
                                                       QStringLiteral("pid=%1&lock=0&size=1&mobile=&cr=0").arg(pid)));
        const QString answer = service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"),
                                              QStringLiteral("pid=%1&mobile=%2").arg(pid).arg(number));
        QVERIFY2(answer.startsWith(number + u'|'), qPrintable(answer));
        const QString sms = answer.mid(number.size() + 1);
        QVERIFY2(QRegularExpression(pattern).match(sms).hasMatch(), qPrintable(sms));
        codes.insert(codeOf(answer));
    }
    QCOMPARE(codes.size(), 3); // a fresh code every time
}

void TestServiceDelivery::waitsForTheDelay() {
    // Setting the minimum equal to the maximum makes the delay exactly 5 seconds. The SMS is
    // missing at 4 seconds and present at 5, so the due time counts as reached when the clock
    // equals it.
    TestService service(true, [](ServiceConfig& config) {
        config.smsDelayMinSec = 5;
        config.smsDelayMaxSec = 5;
    });
    const QString token = service.login();
    const QString number =
        numberOf(service.action(token, QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=&cr=0"));
    const QString poll = "pid=1&mobile=" + number;
    QCOMPARE(service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll), QStringLiteral("not_receive"));
    service.clock().advanceSeconds(4);
    QCOMPARE(service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll), QStringLiteral("not_receive"));
    service.clock().advanceSeconds(1);
    QVERIFY(service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), poll).startsWith(number + u'|'));
}

// Project 2, one lease with lock=1 and one with lock=0. The locked lease gets a new SMS with a new
// code every 20 seconds: not at 19, yes at 20, again at 40. After that it gets nothing more, while
// the plain lease gets only its first SMS.
void TestServiceDelivery::lockedLeaseKeepsReceiving() {
    TestService service;
    const QString token = service.login();
    const QString locked =
        numberOf(service.action(token, QStringLiteral("getinfo"), "pid=2&lock=1&size=1&mobile=&cr=0"));
    const QString plain =
        numberOf(service.action(token, QStringLiteral("getinfo"), "pid=2&lock=0&size=1&mobile=&cr=0"));
    const auto poll = [&](const QString& number) {
        return service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=2&mobile=" + number);
    };
    const QString first = poll(locked);
    QVERIFY(first.startsWith(locked + u'|'));
    QVERIFY(poll(plain).startsWith(plain + u'|'));
    QCOMPARE(poll(locked), QStringLiteral("not_receive"));
    service.clock().advanceSeconds(19);
    QCOMPARE(poll(locked), QStringLiteral("not_receive"));
    service.clock().advanceSeconds(1);
    const QString second = poll(locked);
    QVERIFY2(second.startsWith(locked + u'|'), qPrintable(second));
    QVERIFY(codeOf(second) != codeOf(first));
    service.clock().advanceSeconds(20);
    QVERIFY(poll(locked).startsWith(locked + u'|'));
    // Three in all; a lease without lock gets one.
    service.clock().advanceSeconds(100);
    QCOMPARE(poll(locked), QStringLiteral("not_receive"));
    QCOMPARE(poll(plain), QStringLiteral("not_receive"));
}

void TestServiceDelivery::lockedLeaseCatchesUp() {
    // With a repeat of 2 seconds, 60 unpolled seconds would span 30 repeats. Only three SMS are
    // waiting, though, so the cap of three per locked lease holds however long nobody asks.
    TestService service(true, [](ServiceConfig& config) { config.smsRepeatSec = 2; });
    const QString token = service.login();
    const QString number =
        numberOf(service.action(token, QStringLiteral("getinfo"), "pid=3&lock=1&size=1&mobile=&cr=0"));
    service.clock().advanceSeconds(60);
    // SMS that came while nobody asked are handed over one per poll, oldest first, none lost.
    QStringList codes;
    for (int i = 0; i < 3; ++i) {
        const QString answer =
            service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=3&mobile=" + number);
        QVERIFY2(answer.startsWith(number + u'|'), qPrintable(answer));
        codes.append(codeOf(answer));
    }
    QCOMPARE(QSet<QString>(codes.begin(), codes.end()).size(), 3);
    QCOMPARE(service.action(token, QStringLiteral("getVcodeAndHoldMobilenum"), "pid=3&mobile=" + number),
             QStringLiteral("not_receive"));
}

void TestServiceDelivery::chargedOncePerLease() {
    TestService service;
    // A balance of 1000 shows as "10.00", so the amount is given in hundredths, and 5 is the
    // account's maximum. The first fetched SMS costs 0.50, giving 10.00 − 0.50 = 9.50. The second
    // SMS on the same locked lease costs nothing more, which leaves exactly one charge row.
    service.addAccount(QStringLiteral("payer"), QStringLiteral("secret1"), 1000, 5);
    const QString token = service.login(QStringLiteral("payer"), QStringLiteral("secret1"));
    const auto as = [&](const QString& action, const QString& parameters) {
        return service.action(token, action, parameters, QStringLiteral("payer"));
    };
    // Project 1 costs 0.50. Nothing is charged for handing out a number.
    const QString number = numberOf(as(QStringLiteral("getinfo"), "pid=1&lock=1&size=1&mobile=&cr=0"));
    QCOMPARE(balanceOf(service, token, QStringLiteral("payer")), QStringLiteral("10.00"));
    QVERIFY(as(QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile=" + number).startsWith(number));
    QCOMPARE(balanceOf(service, token, QStringLiteral("payer")), QStringLiteral("9.50"));
    service.clock().advanceSeconds(20);
    QVERIFY(as(QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile=" + number).startsWith(number));
    QCOMPARE(balanceOf(service, token, QStringLiteral("payer")), QStringLiteral("9.50"));
    QCOMPARE(chargesOf(service, QStringLiteral("payer")), 1);

    // A number released before its SMS was fetched costs nothing.
    const QString unused = numberOf(as(QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=&cr=0"));
    QCOMPARE(as(QStringLiteral("ReleaseMobile"), "mobile=" + unused), QStringLiteral("OK"));
    QCOMPARE(balanceOf(service, token, QStringLiteral("payer")), QStringLiteral("9.50"));
    QCOMPARE(chargesOf(service, QStringLiteral("payer")), 1);
}

void TestServiceDelivery::sendOnlyLeaseChargedWhenItSends() {
    TestService service;
    // Project 10 never receives, even after 100 seconds. Two sendSms calls on one lease leave
    // 10.00 − 1.10 = 8.90, so the lease is charged once, not once per message.
    service.addAccount(QStringLiteral("sender"), QStringLiteral("secret1"), 1000, 5);
    const QString token = service.login(QStringLiteral("sender"), QStringLiteral("secret1"));
    const auto as = [&](const QString& action, const QString& parameters) {
        return service.action(token, action, parameters, QStringLiteral("sender"));
    };
    // Project 10 only sends and costs 1.10.
    const QString number = numberOf(as(QStringLiteral("getinfo"), "pid=10&lock=0&size=1&mobile=&cr=0"));
    service.clock().advanceSeconds(100);
    QCOMPARE(as(QStringLiteral("getVcodeAndHoldMobilenum"), "pid=10&mobile=" + number), QStringLiteral("not_receive"));
    const QString send = "pid=10&mobile=" + number + "&recv=106901002&content=";
    QCOMPARE(as(QStringLiteral("sendSms"), send + "first"), QStringLiteral("OK"));
    QCOMPARE(as(QStringLiteral("sendSms"), send + "second"), QStringLiteral("OK"));
    QCOMPARE(balanceOf(service, token, QStringLiteral("sender")), QStringLiteral("8.90"));
}

void TestServiceDelivery::forgottenLeaseExpires() {
    // The lease lives 60 seconds but its SMS is due after 100, so it expires before any SMS is
    // due. The account's maximum of 2 is used up by the size=2 request, so a further getinfo is
    // refused.
    TestService service(true, [](ServiceConfig& config) {
        config.leaseLifetimeSec = 60;
        config.smsDelayMinSec = 100;
        config.smsDelayMaxSec = 100;
    });
    service.addAccount(QStringLiteral("forgetful"), QStringLiteral("secret1"), 1000, 2);
    const QString token = service.login(QStringLiteral("forgetful"), QStringLiteral("secret1"));
    const auto as = [&](const QString& action, const QString& parameters) {
        return service.action(token, action, parameters, QStringLiteral("forgetful"));
    };
    const QString number = numberOf(as(QStringLiteral("getinfo"), "pid=1&lock=1&size=2&mobile=&cr=0"));
    QVERIFY(!number.isEmpty());
    QCOMPARE(as(QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=&cr=0"), QStringLiteral("max_count_disable"));
    // At 59 seconds the lease still exists and merely has nothing yet. At 60 it is gone, and
    // polling it is a parameter error.
    service.clock().advanceSeconds(59);
    QCOMPARE(as(QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile=" + number), QStringLiteral("not_receive"));
    service.clock().advanceSeconds(1);
    // Expired: the quota is back, the number is free, and its SMS (due after the end) never comes.
    QCOMPARE(as(QStringLiteral("getVcodeAndHoldMobilenum"), "pid=1&mobile=" + number),
             QStringLiteral("parameter_error"));
    // Asking for that exact number with mobile= gives it back, so both the number and the quota
    // are free again. No charge was ever made.
    QCOMPARE(numberOf(as(QStringLiteral("getinfo"), "pid=1&lock=0&size=1&mobile=" + number + "&cr=0")), number);
    QCOMPARE(chargesOf(service, QStringLiteral("forgetful")), 0);
}

QTEST_GUILESS_MAIN(TestServiceDelivery)
#include "tst_servicedelivery.moc"
