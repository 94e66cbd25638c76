// The desktop's secret store through QtKeychain, as the client and the command line keep it: against a real Secret
// Service (gnome-keyring, run by with-keyring.sh), and on a desktop that has none.
#include "keyring/keyringplatform.h"

#include <QTest>

class TestSecretStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip();
    void withoutService();
};

void TestSecretStore::roundTrip() {
    KeyringPlatform desktop;
    const QString key = QStringLiteral("/opt/kelo/client.cfg");
    QString secret = QStringLiteral("left over");
    QVERIFY(desktop.readSecret(key, secret));
    QVERIFY(secret.isEmpty()); // nothing kept yet
    QVERIFY(desktop.writeSecret(key, QStringLiteral("密码 a+b&c=%")));
    QVERIFY(desktop.writeSecret(QStringLiteral("/elsewhere/client.cfg"), QStringLiteral("other")));
    QVERIFY(desktop.readSecret(key, secret));
    QCOMPARE(secret, QStringLiteral("密码 a+b&c=%"));
    QVERIFY(desktop.writeSecret(key, QString())); // forgotten
    QVERIFY(desktop.readSecret(key, secret));
    QVERIFY(secret.isEmpty());
    QVERIFY(desktop.readSecret(QStringLiteral("/elsewhere/client.cfg"), secret));
    QCOMPARE(secret, QStringLiteral("other"));
    QVERIFY(desktop.writeSecret(QStringLiteral("/elsewhere/client.cfg"), QString()));
}

void TestSecretStore::withoutService() {
    KeyringPlatform desktop;
    QString secret;
    QVERIFY(!desktop.readSecret(QStringLiteral("k"), secret));
    QVERIFY(!desktop.writeSecret(QStringLiteral("k"), QStringLiteral("x")));
}

QTEST_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
