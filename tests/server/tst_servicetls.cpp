// The service over HTTPS with a certificate of a demo authority made for the test: requests, sign-in and
// package addresses over TLS, and plain HTTP refused on the same port.
#include "minisign.h"
#include "publisher.h"
#include "servicefixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

namespace {

// Returns an empty array when the file cannot be opened, so initTestCase cannot tell a missing
// file from an empty one; both fail its check.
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
    void cookiesAndHeadersOverTls();

private:
    std::unique_ptr<httplib::SSLClient> trustingClient() const;

    // Holds server.pem, server.key and ca.pem written by the MAKE_DEMO_TLS program. trustingClient
    // reads ca.pem from here by path on every call, so the directory must last for the whole test
    // run.
    QTemporaryDir tls;
    std::unique_ptr<TestService> service;
};

void TestServiceTls::initTestCase() {
    // Runs the generator with the directory as its only argument and needs exit code 0 before any
    // file is read.
    QCOMPARE(QProcess::execute(QStringLiteral(MAKE_DEMO_TLS), {tls.path()}), 0);
    const QByteArray certificate = readFile(tls.filePath(QStringLiteral("server.pem")));
    const QByteArray key = readFile(tls.filePath(QStringLiteral("server.key")));
    QVERIFY(!certificate.isEmpty() && !key.isEmpty());
    // The lambda captures certificate and key by reference, so it is only valid while initTestCase
    // is still running.
    service = std::make_unique<TestService>(true, [&](ServiceConfig& config) {
        config.tlsCertificate = certificate;
        config.tlsKey = key;
    });
    QVERIFY(service->port() > 0);
}

std::unique_ptr<httplib::SSLClient> TestServiceTls::trustingClient() const {
    // Trusts only the demo authority's ca.pem, with verification on, so every request fails unless
    // the service's certificate chains to it. The read timeout is 30 seconds.
    auto client = std::make_unique<httplib::SSLClient>("127.0.0.1", service->port());
    // The temporary std::string lives until the end of this statement, so the c_str pointer is
    // valid for the call.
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
    // Publishes version 1.184 so that a client reporting 1.183 on the next request is offered the
    // player package.
    PublishRelease(service->db(), job, 1'800'000'000'000);
    const auto update = client->Get("/client.aspx?v=1.183");
    QVERIFY(update);
    const std::string base = "https://127.0.0.1:" + std::to_string(service->port()) + "/";
    QVERIFY2(update->body.rfind(base, 0) == 0, update->body.c_str());
    const std::string package = update->body.substr(base.size() - 1, update->body.find('`') - base.size() + 1);
    const auto download = client->Get(package.c_str());
    QVERIFY(download);
    QCOMPARE(download->status, 200);
    // The download must be the 4096 bytes written to player.zip above.
    QCOMPARE(download->body.size(), size_t(4096));
}

void TestServiceTls::untrustedCertificateRefused() {
    // Without the demo authority the certificate is not trusted: no answer at all.
    httplib::SSLClient client("127.0.0.1", service->port());
    // Only the server's own certificate is given as the authority. A failed handshake makes Get
    // return an empty result, which is what the check below expects.
    client.set_ca_cert_path(tls.filePath(QStringLiteral("server.pem")).toStdString().c_str());
    client.enable_server_certificate_verification(true);
    QVERIFY(!client.Get("/check.txt"));
}

void TestServiceTls::plainHttpRefused() {
    // The fixture's plain request on the TLS port must come back with status 0 rather than any
    // HTTP status.
    QCOMPARE(service->get("/check.txt").status, 0);
    // The refused handshake costs the service nothing lasting.
    const auto client = trustingClient();
    const auto check = client->Get("/check.txt");
    QVERIFY(check);
    QCOMPARE(check->body, std::string("OK"));
}

void TestServiceTls::cookiesAndHeadersOverTls() {
    // Over HTTPS the session cookie is never sent over plain HTTP, and browsers keep to HTTPS for this host.
    const auto client = trustingClient();
    const auto check = client->Get("/check.txt");
    QVERIFY(check);
    QCOMPARE(check->get_header_value("Strict-Transport-Security"), std::string("max-age=31536000"));
    const auto form = client->Get("/User/login.aspx");
    QVERIFY(form);
    QCOMPARE(form->get_header_value("Strict-Transport-Security"), std::string("max-age=31536000"));
    const std::string formCookie = form->get_header_value("Set-Cookie");
    QVERIFY2(formCookie.rfind("kelo_form=", 0) == 0 && formCookie.find("; Secure") != std::string::npos,
             formCookie.c_str());
    // Reads the lowercase hex token from the form's hidden csrf field. A missing field gives an
    // empty capture, which the next check rejects.
    const std::string token = QRegularExpression(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""))
                                  .match(QString::fromStdString(form->body))
                                  .captured(1)
                                  .toStdString();
    QVERIFY(!token.empty());
    // next is the URL-encoded /User/money.aspx, the page fetched with the new session below.
    const std::string body = "csrf=" + token + "&user=demo&password=demo123&next=%2FUser%2Fmoney.aspx";
    const std::string own = "https://127.0.0.1:" + std::to_string(service->port());
    // Sends only the name=value part before the first ';', leaving out the cookie's attributes.
    const httplib::Headers cookie{{"Cookie", formCookie.substr(0, formCookie.find(';'))}};

    // A page of plain HTTP on the same host is another origin: its post signs nobody in.
    httplib::Headers plainOrigin = cookie;
    // Both posts reuse the same token, cookie and body, so only Origin differs. The later 303
    // relies on this refused post leaving the token usable.
    plainOrigin.emplace("Origin", "http://127.0.0.1:" + std::to_string(service->port()));
    const auto fromPlain = client->Post("/User/login.aspx", plainOrigin, body, "application/x-www-form-urlencoded");
    QVERIFY(fromPlain);
    QCOMPARE(fromPlain->status, 403);
    QVERIFY(fromPlain->get_header_value("Set-Cookie").empty());

    httplib::Headers ownOrigin = cookie;
    ownOrigin.emplace("Origin", own);
    const auto signedIn = client->Post("/User/login.aspx", ownOrigin, body, "application/x-www-form-urlencoded");
    QVERIFY(signedIn);
    QCOMPARE(signedIn->status, 303);
    const std::string session = signedIn->get_header_value("Set-Cookie");
    QVERIFY2(session.rfind("kelo_session=", 0) == 0, session.c_str());
    // Each attribute is found by substring, and a failure message names the missing one.
    for (const char* flag : {"; Secure", "; HttpOnly", "; SameSite=Lax", "; Path=/"})
        QVERIFY2(session.find(flag) != std::string::npos, flag);

    const auto money = client->Get("/User/money.aspx", {{"Cookie", session.substr(0, session.find(';'))}});
    QVERIFY(money);
    QCOMPARE(money->status, 200);
    QCOMPARE(money->get_header_value("Strict-Transport-Security"), std::string("max-age=31536000"));
    QCOMPARE(money->get_header_value("X-Content-Type-Options"), std::string("nosniff"));
}

QTEST_GUILESS_MAIN(TestServiceTls)
#include "tst_servicetls.moc"
