// A host whose certificate is refused: the message names why (an authority nobody vouches for, a certificate of
// another name, one that has expired), at start and at sign-in alike, and advises cafile only where it helps.
#include "clientfixture.h"
#include "frmmain.h"

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Certificates for 127.0.0.1 made with openssl for one test, each self-signed so that it can be its own authority.
class Certificates {
public:
    Certificates() {
        QFile config(dir.filePath("ca.cnf"));
        // copy_extensions = copy carries the CSR's subjectAltName into old.pem, and policy any
        // asks only for a commonName.
        ok = config.open(QIODevice::WriteOnly) &&
             config.write("[ca]\ndefault_ca = here\n[here]\ndatabase = index.txt\nnew_certs_dir = .\n"
                          "serial = serial\ndefault_md = sha256\npolicy = any\ncopy_extensions = copy\n"
                          "[any]\ncommonName = supplied\n") > 0;
        config.close();
        QFile index(dir.filePath("index.txt"));
        QFile serial(dir.filePath("serial"));
        // index.txt is opened only so that it exists, empty, as the database the ca config names.
        // Nothing is written to it.
        ok = ok && index.open(QIODevice::WriteOnly) && serial.open(QIODevice::WriteOnly) && serial.write("01\n") > 0;
        serial.close();
        // Each certificate gets a fresh P-256 EC key, written unencrypted (-nodes) so the server
        // can load it without a passphrase.
        const QStringList key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        ok = ok &&
             run(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                             "subjectAltName=IP:127.0.0.1", "-keyout", "good.key", "-out", "good.pem"} +
                 key) &&
             run(QStringList{"req", "-x509", "-days", "2", "-subj", "/CN=other.example", "-addext",
                             "subjectAltName=DNS:other.example", "-keyout", "other.key", "-out", "other.pem"} +
                 key) &&
             run(QStringList{"req", "-new", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                             "-keyout", "old.key", "-out", "old.csr"} +
                 key) &&
             run({"ca", "-config", "ca.cnf", "-selfsign", "-keyfile", "old.key", "-in", "old.csr", "-startdate",
                  "20200101000000Z", "-enddate", "20200102000000Z", "-batch", "-out", "old.pem"});
    }
    QString path(const QString& name) const { return dir.filePath(name); }
    bool ok = false;

private:
    // Runs openssl in the temporary folder, so the relative file names in args are read and
    // written there. Returns true only for a normal exit with code 0 within 60 seconds.
    bool run(const QStringList& args) {
        QProcess openssl;
        openssl.setWorkingDirectory(dir.path());
        openssl.start(QStringLiteral("openssl"), args);
        return openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit &&
               openssl.exitCode() == 0;
    }
    // Removed with the object. In causeIsNamed, certificates is declared before client, so it
    // outlives the server that serves these files.
    QTemporaryDir dir;
};

} // namespace

class TestCertificateCause : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void causeIsNamed_data();
    void causeIsNamed();
};

void TestCertificateCause::causeIsNamed_data() {
    QTest::addColumn<QString>("certificate"); // served by the host, with its key beside it
    QTest::addColumn<bool>("trusted");        // named in cafile
    QTest::addColumn<QString>("cause");
    QTest::addColumn<bool>("advisesCafile");
    // good is not named in cafile, so its own authority is unknown and only this row advises
    // cafile. other and old are named in cafile, which takes trust out of the question and leaves
    // the wrong name and the expiry as the causes.
    QTest::newRow("an unknown authority") << "good" << false << "颁发机构不受信任" << true;
    QTest::newRow("a certificate of another name") << "other" << true << "证书不属于这个地址" << false;
    QTest::newRow("an expired certificate") << "old" << true << "证书已过期" << false;
}

void TestCertificateCause::causeIsNamed() {
    QFETCH(QString, certificate);
    QFETCH(bool, trusted);
    QFETCH(QString, cause);
    QFETCH(bool, advisesCafile);
    const Certificates certificates;
    QVERIFY(certificates.ok);
    ClientFixture client(
        ScriptedServer::Tls{certificates.path(certificate + ".pem"), certificates.path(certificate + ".key")});
    QStringList config{QStringLiteral("first=1")};
    // Being self-signed, the served certificate can serve as its own cafile.
    if (trusted)
        config << QStringLiteral("cafile=") + certificates.path(certificate + ".pem");
    client.writeConfig(config);
    client.start();
    QVERIFY(client.waitForHost());
    QTRY_COMPARE_WITH_TIMEOUT(client.platform.messageBoxes.size(), 1, 30000);
    const QString text = client.platform.messageBoxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("服务器证书无效")) && text.contains(cause), qPrintable(text));
    QCOMPARE(text.contains(QStringLiteral("cafile")), advisesCafile);
    // The refusal happens at the handshake, so no request for /check.txt ever reaches the server.
    QVERIFY(client.server.requestsOf(QStringLiteral("/check.txt")).isEmpty());

    // A sign-in tried all the same meets the same refusal, and is told the same cause.
    client.loginChild<QLineEdit>("edtusers")->setText(QStringLiteral("demo"));
    client.loginChild<QLineEdit>("edtpwd")->setText(QStringLiteral("demo123"));
    QTest::mouseClick(client.loginChild<QPushButton>("btnlogin"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(client.platform.messageBoxes.size(), 2, 30000);
    const QString signIn = client.platform.messageBoxes[1].text;
    QVERIFY2(signIn.startsWith(QStringLiteral("登录失败：服务器证书无效")) && signIn.contains(cause),
             qPrintable(signIn));
    QCOMPARE(signIn.contains(QStringLiteral("cafile")), advisesCafile);
    // As at start, the server never sees the loginIn request.
    QVERIFY(client.server.requestsOf(QStringLiteral("loginIn")).isEmpty());
}

QTEST_MAIN(TestCertificateCause)
#include "tst_certificatecause.moc"
