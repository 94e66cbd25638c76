// The service over HTTPS with a certificate of a demo authority made for the test: requests, sign-in and
// package addresses over TLS, and plain HTTP refused on the same port.
#include "minisign.h"
#include "publisher.h"
#include "servicefixture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestServiceTls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void requestsOverTls();
    void untrustedCertificateRefused();
    void plainHttpRefused();

private:
    std::unique_ptr<httplib::SSLClient> trustingClient() const;

    QTemporaryDir tls;
    std::unique_ptr<TestService> service;
};

void TestServiceTls::initTestCase() {
    QCOMPARE(QProcess::execute(QStringLiteral(MAKE_DEMO_TLS), {tls.path()}), 0);
    const QByteArray certificate = readFile(tls.filePath(QStringLiteral("server.pem")));
    const QByteArray key = readFile(tls.filePath(QStringLiteral("server.key")));
    QVERIFY(!certificate.isEmpty() && !key.isEmpty());
    service = std::make_unique<TestService>(true, [&](ServiceConfig& config) {
        config.tlsCertificate = certificate;
        config.tlsKey = key;
    });
    QVERIFY(service->port() > 0);
}

std::unique_ptr<httplib::SSLClient> TestServiceTls::trustingClient() const {
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service->port());
    client->set_ca_cert_path(tls.filePath(QStringLiteral("ca.pem")).toStdString().c_str());
    client->enable_server_certificate_verification(true);
    client->set_read_timeout(30, 0);
    return client;
}

void TestServiceTls::requestsOverTls() {
    const auto client = trustingClient();
    const auto check = client->Get("/check.txt");
    QVERIFY(check);
    QCOMPARE(check->body, std::string("OK"));
    const auto login = client->Get("/http.aspx?action=loginIn&uid=demo&pwd=demo123");
    QVERIFY(login);
    QVERIFY(login->body.rfind("OK|", 0) == 0);

    // Package addresses keep the scheme the service is reached by.
    QFile player(service->folder() + QStringLiteral("/player.zip"));
    QVERIFY(player.open(QIODevice::WriteOnly));
    player.write(QByteArray(4096, 'p'));
    player.close();
    PublishJob job;
    job.packagesDir = service->folder() + QStringLiteral("/packages");
    job.version = QStringLiteral("1.184");
    job.playerPath = player.fileName();
    job.key = MinisignKey::Generate();
    PublishRelease(service->db(), job, 1'800'000'000'000);
    const auto update = client->Get("/client.aspx?v=1.183");
    QVERIFY(update);
    const std::string base = "https://127.0.0.1:" + std::to_string(service->port()) + "/";
    QVERIFY2(update->body.rfind(base, 0) == 0, update->body.c_str());
    const std::string package = update->body.substr(base.size() - 1, update->body.find('`') - base.size() + 1);
    const auto download = client->Get(package.c_str());
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    QCOMPARE(download->body.size(), size_t(4096));
}

void TestServiceTls::untrustedCertificateRefused() {
    // Without the demo authority the certificate is not trusted: no answer at all.
    httplib::SSLClient client("127.0.0.1", service->port());
    client.set_ca_cert_path(tls.filePath(QStringLiteral("server.pem")).toStdString().c_str());
    client.enable_server_certificate_verification(true);
    QVERIFY(!client.Get("/check.txt"));
}

void TestServiceTls::plainHttpRefused() {
    QCOMPARE(service->get("/check.txt").status, 0);
    // The refused handshake costs the service nothing lasting.
    const auto client = trustingClient();
    const auto check = client->Get("/check.txt");
    QVERIFY(check);
    QCOMPARE(check->body, std::string("OK"));
}

QTEST_GUILESS_MAIN(TestServiceTls)
#include "tst_servicetls.moc"
