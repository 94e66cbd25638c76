#include "httpservice.h"

#include "database.h"
#include "releases.h"
#include "serviceconfig.h"
#include "signinticket.h"

#include <QDir>

namespace {

void plain(HttpResponse& res, const QString& text) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(text.toStdString(), "text/plain; charset=utf-8");
}

enum class Costly { No, SignIn, Registration };

// The requests that check or make an Argon2id hash, which takes the better part of a second.
Costly costOf(const HttpRequest& req) {
    if (req.path == "/http.aspx")
        return req.get_param_value("action") == "loginIn" ? Costly::SignIn : Costly::No;
    if (req.path == "/ref.aspx")
        return Costly::SignIn;
    if (req.method != "POST")
        return Costly::No;
    // A password change checks the current password as a sign-in does.
    if (req.path == "/User/login.aspx" || req.path == "/User/password.aspx")
        return Costly::SignIn;
    return req.path == "/register.aspx" ? Costly::Registration : Costly::No;
}

} // namespace

KeloService::KeloService(Database& db, const ServiceConfig& config)
    : db_(db), config_(config), guard_(config), actions_(db, config, guard_), pages_(db, config, guard_),
      log_(config.logPath) {}

void KeloService::Configure(HttpServer& server) {
    // Password checks and new accounts wait in lanes of their own, apart from the other requests and from each
    // other: neither a crowd guessing passwords nor a flood of registrations takes the workers, and the checks
    // of addresses that keep failing go after the owner's. Registrations get one thread, yielding to sign-ins when
    // the processor is short, and a short queue: the rest of a flood is told to come back later at once.
    FairQueue::Limits signIns;
    signIns.threads = 2;
    signIns.waiting = 1024;
    signIns.waitingPerKey = 8;
    // Addresses that have failed (SignInGuard::Rank 2 and above) share one thread: the other is the owner's.
    signIns.lowRank = 2;
    signIns.lowRankThreads = 1;
    FairQueue::Limits registrations;
    registrations.threads = 1;
    registrations.waiting = 16;
    registrations.waitingPerKey = 2;
    registrations.niceness = 10;
    const int signInLane = server.AddLane(signIns);
    const int registrationLane = server.AddLane(registrations);
    server.SetPlacement([this, signInLane, registrationLane](const HttpRequest& req) {
        HttpServer::Placement placement;
        const Costly cost = costOf(req);
        if (cost == Costly::Registration) {
            placement.lane = registrationLane;
        } else if (cost == Costly::SignIn) {
            placement.lane = signInLane;
            QString name;
            if (req.path == "/http.aspx") {
                name = QString::fromStdString(req.get_param_value("uid"));
            } else if (req.path == "/ref.aspx") {
                const auto ticket =
                    SignInTicket::Read(QString::fromStdString(req.get_param_value("q")), config_.ticketKey);
                name = ticket ? ticket->user : QString();
            } else {
                name = QString::fromStdString(req.get_param_value("user")).trimmed();
            }
            placement.rank = [this, name, address = QString::fromStdString(req.remote_addr)] {
                return guard_.Rank(name, address);
            };
        }
        return placement;
    });
    if (!config_.tlsCertificate.isEmpty())
        server.UseTls(config_.tlsCertificate.toStdString(), config_.tlsKey.toStdString());
    server.SetLog([this](const HttpRequest& req, const HttpResponse& res) { logRequest(req, res); });
    server.Get("/http.aspx", [this](const HttpRequest& req, HttpResponse& res) {
        const WireParams params(req.params);
        if (params.text("action") == u"loginIn" && guard_.Hold(params.text("uid"), req, res))
            return;
        plain(res, actions_.Answer(params, QString::fromStdString(req.remote_addr)));
    });
    server.Get("/check.txt", [](const HttpRequest&, HttpResponse& res) { plain(res, QStringLiteral("OK")); });
    server.Get("/client.aspx", [this](const HttpRequest& req, HttpResponse& res) {
        std::optional<Release> latest;
        if (!config_.packagesDir.isEmpty()) {
            Transaction tx(db_);
            latest = Releases::Latest(db_);
            tx.commit();
        }
        const QString version = QString::fromStdString(req.get_param_value("v"));
        plain(res, Releases::UpdateAnswer(latest, version, config_.publicUrl));
    });
    pages_.Mount(server);
    if (!config_.packagesDir.isEmpty()) {
        QDir().mkpath(config_.packagesDir);
        server.Files("/download", QDir(config_.packagesDir).absolutePath().toStdString());
    }
}

void KeloService::logRequest(const HttpRequest& req, const HttpResponse& res) {
    const bool action = req.path == "/http.aspx";
    // Every client asks for check.txt once as it starts: the line says so.
    const QString what = QString::fromStdString(action                     ? req.get_param_value("action")
                                                : req.path == "/check.txt" ? std::string("client-start")
                                                                           : req.method + ' ' + req.path);
    const QString user = QString::fromStdString(req.get_param_value(action ? "uid" : "user"));
    const bool text =
        res.headers.count("Content-Type") && res.headers.find("Content-Type")->second.compare(0, 10, "text/plain") == 0;
    const QString answer = text && res.status == 200 ? QString::fromStdString(res.body) : QString::number(res.status);
    log_.Write(config_.clock(), QString::fromStdString(req.remote_addr), what, user, NumbersOf(req, what, answer),
               answer);
}

QString KeloService::NumbersOf(const HttpRequest& req, const QString& action, const QString& answer) {
    const QString first = answer.section(u'|', 0, 0);
    if (action == QLatin1String("getinfo") && answer.contains(u'|') && first != QLatin1String("message"))
        return first.split(u';', Qt::SkipEmptyParts).join(u','); // the numbers handed out
    for (const char* name : {"mobile", "mobiles"}) {
        if (req.has_param(name)) {
            const QString numbers = QString::fromStdString(req.get_param_value(name));
            // No number in a release means every number of the account.
            return numbers.isEmpty() && action == QLatin1String("ReleaseMobile") ? QStringLiteral("all") : numbers;
        }
    }
    return QString();
}

HttpServer::Limits KeloService::Limits() const {
    HttpServer::Limits limits;
    limits.requestDeadlineSec = config_.requestDeadlineSec;
    limits.connections = config_.connections;
    limits.connectionsPerAddress = config_.connectionsPerAddress;
    return limits;
}

Listener::Listener(KeloService& service) : server_(service.Limits()) {
    service.Configure(server_);
}

int Listener::Bind(const std::string& host, int port) {
    return server_.Bind(host, port);
}

bool Listener::Start() {
    return server_.Start();
}

void Listener::Stop() {
    server_.Stop();
}
