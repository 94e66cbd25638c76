/*
 * Tests the sign-in ticket addresses and the account menu actions. ticket builds an address with
 * SignInTicketUrl for several user and password pairs, checks its prefix, checks that the rest is
 * whole blocks of 16 upper-case hex digits, decrypts it back to the joined fields, and checks that
 * another key changes it. menus starts a client fixture with a written config, signs in, triggers
 * each menu action and checks the address opened. It then triggers the action again with opening
 * disabled and checks the address shown in a message box.
 */
#include "accountpages.h"
#include "clientfixture.h"
#include "des.h"
#include "frmmain.h"
#include "textcodec.h"

#include <QAction>
#include <QRegularExpression>
#include <QTest>

class TestAccountPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ticket_data();
    void ticket();
    void menus_data();
    void menus();
};

void TestAccountPages::ticket_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("pwd");
    // The rows cover ASCII, Chinese text, the separator "|" and URL-special signs inside the
    // fields, and an empty password.
    QTest::newRow("plain") << "demo"
                           << "demo123";
    QTest::newRow("Chinese user") << "张三"
                                  << "密码";
    QTest::newRow("signs") << "a&b"
                           << "x|y+z%";
    QTest::newRow("empty password") << "u"
                                    << "";
}

void TestAccountPages::ticket() {
    QFETCH(QString, user);
    QFETCH(QString, pwd);
    const QString base = QStringLiteral("http://127.0.0.1:8080/");
    const QString page = QStringLiteral("/User/money.aspx");
    const QString url = SignInTicketUrl(base, user, pwd, page, QStringLiteral("toruv63k"));
    QVERIFY(url.startsWith(base + QStringLiteral("ref.aspx?q=")));
    // 11 is the length of "ref.aspx?q=", so hex is everything that follows it.
    const QString hex = url.mid(base.size() + 11);
    // Each 16 hex digits make one 8-byte block of cipher text.
    QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{16})+$")).match(hex).hasMatch());
    // The ticket's bytes are the ANSI (GB18030) bytes of user|pwd|page.
    const QByteArray plain = DesDecryptHex(hex, "toruv63k");
    QCOMPARE(plain, ToAnsi(user) + '|' + ToAnsi(pwd) + '|' + page.toLatin1());
    // Another key gives another ticket.
    QVERIFY(SignInTicketUrl(base, user, pwd, page, QStringLiteral("mwtk7163")) != url);
}

void TestAccountPages::menus_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("page"); // a path: with a ticket; else the fixed address
    QTest::newRow("在线充值") << "N11"
                              << "/User/money.aspx";
    QTest::newRow("资金记录") << "N14"
                              << "/User/record.aspx";
    QTest::newRow("短信记录") << "N15"
                              << "/User/message.aspx";
    QTest::newRow("帐号管理") << "N16"
                              << "/User/personal.aspx";
    QTest::newRow("官方网站") << "N4"
                              << "http://home.test/";
    QTest::newRow("帮助文档") << "N3"
                              << "http://help.test/";
    QTest::newRow("API接口") << "API1"
                             << "http://api.test/";
    QTest::newRow("联系我们") << "N5"
                              << "http://contact.test/";
    QTest::newRow("等级积分") << "N6"
                              << "http://level.test/";
}

void TestAccountPages::menus() {
    QFETCH(QString, item);
    QFETCH(QString, page);
    // Each row starts its own client, so the lists of opened addresses and message boxes start
    // empty.
    ClientFixture client;
    client.writeConfig({QStringLiteral("first=1"), QStringLiteral("ticketkey=k3y5k3y5"),
                        QStringLiteral("homeurl=http://home.test/"), QStringLiteral("helpurl=http://help.test/"),
                        QStringLiteral("apiurl=http://api.test/"), QStringLiteral("contacturl=http://contact.test/"),
                        QStringLiteral("levelurl=http://level.test/")});
    client.start();
    QVERIFY(client.signIn(QStringLiteral("张三"), QStringLiteral("pw")));
    // findChild returns null for an unknown name, so every item must be the objectName of an
    // action under fmkelomain.
    fmkelomain->findChild<QAction*>(item)->trigger();
    QCOMPARE(client.platform.openedUrls.size(), 1);
    const QString opened = client.platform.openedUrls[0];
    if (page.startsWith(u'/')) {
        QCOMPARE(opened, SignInTicketUrl(client.server.baseUrl(), QStringLiteral("张三"), QStringLiteral("pw"), page,
                                         QStringLiteral("k3y5k3y5")));
        // The page path must not appear in clear in a ticketed address.
        QVERIFY(!opened.contains(page));
    } else {
        QCOMPARE(opened, page);
    }
    QVERIFY(client.platform.messageBoxes.isEmpty());

    // Without a browser the address is shown, to be copied.
    client.platform.urlOpens = false;
    fmkelomain->findChild<QAction*>(item)->trigger();
    // Exactly one message box must appear, showing the prompt with the address on the next line.
    QCOMPARE(client.platform.messageBoxes.size(), 1);
    QCOMPARE(client.platform.messageBoxes[0].text,
             QStringLiteral("无法打开浏览器，请复制下面的网址，在浏览器中打开：\n") +
                 client.platform.openedUrls.last());
    QCOMPARE(client.platform.messageBoxes[0].kind, 2);
}

QTEST_MAIN(TestAccountPages)
#include "tst_accountpages.moc"
