#include "servicefixture.h"

#include "accounts.h"
#include "database.h"
#include "demodata.h"
#include "httpservice.h"
#include "schema.h"
#include "secrets.h"

#include <httplib.h>

#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request that got no answer leaves the default reply, whose status 0 marks it. Header names are
// lowered into headers, and each Set-Cookie value is also appended to setCookies in the order
// received.
HttpReply replyOf(const httplib::Result& result) {
    HttpReply reply;
    if (!result)
        return reply;
    reply.status = result->status;
    reply.body = QString::fromStdString(result->body);
    reply.location = QString::fromStdString(result->get_header_value("Location"));
    reply.setCookie = QString::fromStdString(result->get_header_value("Set-Cookie"));
    for (const auto& [name, value] : result->headers) {
        const QString lower = QString::fromStdString(name).toLower();
        reply.headers.insert(lower, QString::fromStdString(value));
        if (lower == u"set-cookie")
            reply.setCookies.append(QString::fromStdString(value));
    }
    reply.contentType = QString::fromStdString(result->get_header_value("Content-Type"));
    // contentLength stays -1 when the header is absent; std::stoll throws on a value that is not a
    // number.
    if (result->has_header("Content-Length"))
        reply.contentLength = std::stoll(result->get_header_value("Content-Length"));
    return reply;
}

// An empty cookie sends no Cookie header at all rather than an empty one.
httplib::Headers cookieHeaders(const QString& cookie) {
    httplib::Headers headers;
    if (!cookie.isEmpty())
        headers.emplace("Cookie", cookie.toStdString());
    return headers;
}

// Names and values are escaped one by one and joined with '&', e.g. {("user","a b"),("pw","x&y")}
// gives "user=a%20b&pw=x%26y"; an empty form gives an empty body.
QString formBody(const QList<QPair<QString, QString>>& form) {
    QString body;
    for (const auto& [name, value] : form) {
        if (!body.isEmpty())
            body += u'&';
        body += QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return body;
}

// Each value is escaped on its own, so an '&' or '=' in a password cannot split off into a
// parameter of its own.
QString loginTarget(const QString& user, const QString& password) {
    return QStringLiteral("/http.aspx?action=loginIn&uid=%1&pwd=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(user)),
             QString::fromLatin1(QUrl::toPercentEncoding(password)));
}

// The demo database is made once per test program and copied for each service: its two password hashes are
// the slow part of starting a service.
QString demoTemplate(const ServiceClock& clock) {
    // Both statics are built on the first call only: the folder lives until the program ends, and
    // only the first caller's clock time goes into the demo data.
    static QTemporaryDir dir;
    static const QString path = [&] {
        const QString file = dir.filePath(QStringLiteral("demo.db"));
        // The Database is local to the lambda, so it is closed before any service copies the file.
        Database db(file);
        PrepareSchema(db);
        DemoData::FillIfEmpty(db, clock());
        return file;
    }();
    return path;
}

} // namespace

// The counter sits behind a shared pointer so that every function returned by clock() reads the
// same value that advanceSeconds changes.
ManualClock::ManualClock() : now_(std::make_shared<std::atomic<qint64>>(1'800'000'000'000)) {}

ServiceClock ManualClock::clock() const {
    // The lambda captures the shared pointer by value, so the config's clock keeps the counter
    // alive and sees each advance.
    return [now = now_] {
        return now->load();
    };
}

// Multiplying by 1000LL keeps the product in 64 bits, e.g. advanceSeconds(600) adds 600000 ms.
void ManualClock::advanceSeconds(int seconds) {
    *now_ += seconds * 1000LL;
}

// The text up to and including the first '?' is copied as is; with no '?' indexOf gives -1,
// left(0) is empty and the whole address is encoded. Each UTF-8 byte below 33, above 127 or in the
// special set is escaped, e.g. "?k=a b" gives "?k=a%20b", a two-byte character gives two escapes,
// and '%' itself becomes "%25", so escapes already present are escaped again.
QString PipelineEncode(const QString& address) {
    const qsizetype query = address.indexOf(u'?');
    QString out = address.left(query + 1);
    const QByteArray special("\"`*<>%{}|\\^[]");
    for (char byte : address.mid(query + 1).toUtf8()) {
        const auto b = static_cast<unsigned char>(byte);
        // arg pads the byte to two hex digits and toUpper turns e.g. "%e4" into "%E4".
        if (b < 33 || b > 127 || special.contains(byte))
            out += QStringLiteral("%%1").arg(b, 2, 16, QChar(u'0')).toUpper();
        else
            out += QChar::fromLatin1(byte);
    }
    return out;
}

// The delays are set to zero before tune runs, so a test can set one back, as the action tests do
// with sendDelaySec.
TestService::TestService(bool demo, const std::function<void(ServiceConfig&)>& tune) {
    InitSecrets();
    config_.smsDelayMinSec = 0;
    config_.smsDelayMaxSec = 0;
    config_.sendDelaySec = 0;
    config_.clock = clock_.clock();
    config_.packagesDir = dir_.filePath(QStringLiteral("packages"));
    // As serve --demo does.
    config_.allowTopUp = demo;
    if (tune)
        tune(config_);
    const QString path = dir_.filePath(QStringLiteral("kelo.db"));
    // Only a demo service starts from the template copy; otherwise Database opens a new file in
    // the fresh folder, and PrepareSchema runs in both cases.
    if (demo)
        QFile::copy(demoTemplate(config_.clock), path);
    db_ = std::make_unique<Database>(path);
    PrepareSchema(*db_);
    service_ = std::make_unique<KeloService>(*db_, config_);
    listener_ = std::make_unique<Listener>(*service_);
    // Port 0 lets the system pick a free port; publicUrl is built only after this because it needs
    // that port, and a URL set by tune is kept.
    port_ = listener_->Bind("127.0.0.1", 0);
    if (config_.publicUrl.isEmpty()) {
        const QString scheme = config_.tlsCertificate.isEmpty() ? QStringLiteral("http") : QStringLiteral("https");
        config_.publicUrl = QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port_);
    }
    // A failed bind leaves the listener unstarted; tests check port() > 0 for this.
    if (port_ > 0)
        listener_->Start();
}

// The listener is destroyed first, while the service and database it serves still exist.
TestService::~TestService() {
    listener_.reset();
}

Database& TestService::db() {
    return *db_;
}

// URL encoding is turned off so that the target goes out byte for byte, letting tests send raw or
// pre-escaped queries.
HttpReply TestService::get(const std::string& target, const QString& cookie) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    return replyOf(client.Get(target.c_str(), cookieHeaders(cookie)));
}

// Unlike get, post keeps httplib's default URL encoding for the path; the body is the form as
// built by formBody.
HttpReply TestService::post(const std::string& path, const QList<QPair<QString, QString>>& form,
                            const QString& cookie) const {
    httplib::Client client("127.0.0.1", port_);
    return replyOf(client.Post(path.c_str(), cookieHeaders(cookie), formBody(form).toStdString(),
                               "application/x-www-form-urlencoded"));
}

// An empty form makes a GET and any other form a POST; the headers go out as given, duplicate
// names included, since httplib::Headers is a multimap.
HttpReply TestService::request(const std::string& target, const QList<QPair<QString, QString>>& form,
                               const QList<QPair<QString, QString>>& headers) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_url_encode(false);
    httplib::Headers sent;
    for (const auto& [name, value] : headers)
        sent.emplace(name.toStdString(), value.toStdString());
    if (form.isEmpty())
        return replyOf(client.Get(target.c_str(), sent));
    return replyOf(
        client.Post(target.c_str(), sent, formBody(form).toStdString(), "application/x-www-form-urlencoded"));
}

// The page's "kelo_form=" cookie, cut to its name=value part before the first ';', replaces the
// given cookie, the last one winning if several are set. The token is the hex value of the first
// hidden csrf input and is empty when the page has none.
TestService::FormStart TestService::formStart(const std::string& path, const QString& cookie) const {
    const HttpReply page = get(path, cookie);
    FormStart start;
    start.cookie = cookie;
    for (const QString& set : page.setCookies) {
        if (set.startsWith(QStringLiteral("kelo_form=")))
            start.cookie = set.section(u';', 0, 0);
    }
    static const QRegularExpression token(QStringLiteral("name=\"csrf\" value=\"([0-9a-f]+)\""));
    start.token = token.match(page.body).captured(1);
    return start;
}

QList<QPair<QString, QString>> TestService::withToken(const QList<QPair<QString, QString>>& form,
                                                      const FormStart& start) const {
    // The token is placed ahead of the form's own fields.
    return QList<QPair<QString, QString>>{{QStringLiteral("csrf"), start.token}} + form;
}

// A '?' is put in front of the parameters so that PipelineEncode encodes all of them and copies
// nothing as is; mid(1) then drops it, e.g. "key=a b" goes out as "key=a%20b". With no parameters
// the address ends in '&'.
QString TestService::action(const QString& token, const QString& action, const QString& parameters,
                            const QString& user) const {
    const QString address = QStringLiteral("/http.aspx?action=%1&uid=%2&token=%3&")
                                .arg(action, QString::fromLatin1(QUrl::toPercentEncoding(user)),
                                     QString::fromLatin1(QUrl::toPercentEncoding(token))) +
                            PipelineEncode(u'?' + parameters).mid(1);
    return get(address.toStdString()).body;
}

// Only an "OK|" answer gives a token; error words and a missing answer both give an empty string.
QString TestService::login(const QString& user, const QString& password) const {
    const QString answer = get(loginTarget(user, password).toStdString()).body;
    return answer.startsWith(QStringLiteral("OK|")) ? answer.mid(3) : QString();
}

// Binding the socket to the given local address before connecting makes the service see that
// address as the peer. A failed bind or connect returns a reply with status 0.
HttpReply TestService::requestFrom(const QString& address, const std::string& target,
                                   const QList<QPair<QString, QString>>& form, const QString& cookie) const {
    HttpReply reply;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port_));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        close(fd);
        return reply;
    }
    const std::string body = formBody(form).toStdString();
    // "Connection: close" makes the service close the connection after its answer, which ends the
    // read loop below.
    std::string request =
        (form.isEmpty() ? "GET " : "POST ") + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!cookie.isEmpty())
        request += "Cookie: " + cookie.toStdString() + "\r\n";
    if (!form.isEmpty())
        request += "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n";
    request += "\r\n" + body;
    QByteArray received;
    // A short send is treated as no answer; MSG_NOSIGNAL turns writing to a closed peer into an
    // error rather than a SIGPIPE.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        pollfd p{fd, POLLIN, 0};
        char buffer[4096];
        ssize_t n = 0;
        // Reading stops when the peer closes, on an error, or after 60000 ms without data.
        while (::poll(&p, 1, 60000) > 0 && (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
            received.append(buffer, n);
    }
    close(fd);
    // Only an HTTP/1.1 status line is read: "HTTP/1.1 200 OK" gives status 200 from the three
    // bytes after the ninth. The body is everything after the first blank line, with the headers
    // dropped.
    const qsizetype head = received.indexOf("\r\n\r\n");
    if (!received.startsWith("HTTP/1.1 ") || head < 0)
        return reply;
    reply.status = received.mid(9, 3).toInt();
    reply.body = QString::fromUtf8(received.mid(head + 4));
    return reply;
}

QString TestService::loginFrom(const QString& address, const QString& user, const QString& password) const {
    const QString answer = requestFrom(address, loginTarget(user, password).toStdString()).body;
    return answer.startsWith(QStringLiteral("OK|")) ? answer.mid(3) : QString();
}

// The password hash is computed before the transaction opens, and the account is created with the
// service clock's current time.
qint64 TestService::addAccount(const QString& name, const QString& password, qint64 balanceCents, int maxNumbers,
                               bool locked) {
    NewAccount account;
    account.name = name;
    account.balance = balanceCents;
    account.maxNumbers = maxNumbers;
    account.locked = locked;
    const QString hash = HashPassword(password);
    Transaction tx(*db_);
    const qint64 id = Accounts::Create(*db_, account, hash, config_.clock());
    tx.commit();
    return id;
}

// Opens the sign-in page for its token and form cookie, posts the credentials with both, and keeps
// the name=value part of the first Set-Cookie; a refused sign-in that sets no cookie gives an
// empty string.
QString TestService::browserSession(const QString& user, const QString& password) const {
    const FormStart start = formStart("/User/login.aspx");
    const HttpReply reply =
        post("/User/login.aspx",
             withToken({{QStringLiteral("user"), user}, {QStringLiteral("password"), password}}, start), start.cookie);
    return reply.setCookie.section(u';', 0, 0);
}
