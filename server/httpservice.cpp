/*
 * Builds the routes and limits of the HTTP service on a cpp-httplib server and runs that server on
 * a thread of its own. KeloService::Configure gives one server its worker pool, timeouts, body
 * limit, error handler and routes: the wire actions, a health check, the client update answer, the
 * web pages and, when a packages directory is set, static downloads from it. Listener owns one
 * server: Bind comes first, then Start, which returns only once the accept loop runs or has
 * already ended, so that a later Stop is not lost.
 */
#include "httpservice.h"

#include "database.h"
#include "releases.h"
#include "serviceconfig.h"

#include <httplib.h>

#include <QDir>
#include <QRegularExpression>

#include <chrono>
#include <iostream>

namespace {

// Each listener gets its own pool, so one listener handles at most this many requests at once.
constexpr size_t kWorkerThreads = 8;
// Request bodies longer than 64 KiB are refused by the server before any handler sees them.
constexpr size_t kLongestBody = 64 * 1024;
constexpr time_t kTimeoutSec = 10;

// no-store keeps caches from keeping an answer that reflects the state of the moment.
void plain(httplib::Response& res, const QString& text) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(text.toStdString(), "text/plain; charset=utf-8");
}

// "http://" + the host the client asked for, when it is a plain host[:port]; else the socket's own address.
QString baseAddress(const httplib::Request& req) {
    // Built once on first use. Either a name of letters, digits, dots and hyphens or a bracketed
    // IPv6 literal, each with an optional port of up to five digits: "files.example.com:8080"
    // passes, while a Host with a slash, a space or a user part does not and falls back to the
    // socket address.
    static const QRegularExpression hostPattern(
        QStringLiteral("^[A-Za-z0-9.\\-]+(:\\d{1,5})?$|^\\[[0-9A-Fa-f:.]+\\](:\\d{1,5})?$"));
    const QString host = QString::fromStdString(req.get_header_value("Host"));
    if (hostPattern.match(host).hasMatch())
        return QStringLiteral("http://") + host + u'/';
    QString local = QString::fromStdString(req.local_addr);
    if (local.contains(u':'))
        local = u'[' + local + u']';
    return QStringLiteral("http://%1:%2/").arg(local).arg(req.local_port);
}

} // namespace

KeloService::KeloService(Database& db, const ServiceConfig& config)
    : db_(db), config_(config), actions_(db, config), pages_(db, config) {}

void KeloService::Configure(httplib::Server& server) {
    // The server calls this to make its task queue and takes ownership of the pool.
    server.new_task_queue = [] {
        return new httplib::ThreadPool(kWorkerThreads);
    };
    server.set_tcp_nodelay(true);
    server.set_read_timeout(kTimeoutSec, 0);
    server.set_write_timeout(kTimeoutSec, 0);
    server.set_payload_max_length(kLongestBody);
    // Any exception escaping a handler becomes an empty 500 answer and one line on the error
    // stream.
    server.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        // Only the path: queries carry passwords, tokens and tickets.
        std::string what = "unknown error";
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // req.path holds no query string, so the parameters never reach the log.
        std::cerr << "kelo-service: " << req.method << ' ' << req.path << ": " << what << std::endl;
        res.status = 500;
        res.set_content("", "text/plain");
    });

    // The wire protocol: every action and its arguments come in the query string.
    server.Get("/http.aspx", [this](const httplib::Request& req, httplib::Response& res) {
        plain(res, actions_.Answer(WireParams(req.params)));
    });
    server.Get("/check.txt", [](const httplib::Request&, httplib::Response& res) { plain(res, QStringLiteral("OK")); });
    // Without a packages directory there are no downloads, so latest stays empty and the database
    // is not touched.
    server.Get("/client.aspx", [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<Release> latest;
        if (!config_.packagesDir.isEmpty()) {
            // The transaction holds the connection's lock while the latest release is read.
            Transaction tx(db_);
            latest = Releases::Latest(db_);
            tx.commit();
        }
        const QString version = QString::fromStdString(req.get_param_value("v"));
        plain(res, Releases::UpdateAnswer(latest, version, baseAddress(req)));
    });
    pages_.Mount(server);
    // The directory is created first because httplib does not set a mount point on a directory
    // that does not exist.
    if (!config_.packagesDir.isEmpty()) {
        QDir().mkpath(config_.packagesDir);
        server.set_mount_point("/download", QDir(config_.packagesDir).absolutePath().toStdString());
    }
}

// Each listener configures its own server, so the routes and limits are set once per listener.
Listener::Listener(KeloService& service) : server_(std::make_unique<httplib::Server>()) {
    service.Configure(*server_);
}

Listener::~Listener() {
    Stop();
}

// bind_to_any_port returns the chosen port or -1, matching the result of the fixed-port case.
int Listener::Bind(const std::string& host, int port) {
    if (port == 0)
        return server_->bind_to_any_port(host);
    return server_->bind_to_port(host, port) ? port : -1;
}

void Listener::Start() {
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        // Set also when listen_after_bind fails at once, so the wait below cannot spin for ever.
        ended_ = true;
    });
    // A stop that came before the accept loop runs would be lost, and Stop would then wait for ever.
    while (!server_->is_running() && !ended_)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Also called by the destructor: after the first call the thread is no longer joinable, so a
// second Stop does not join again.
void Listener::Stop() {
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}
