#pragma once

#include "actions.h"
#include "httpserver.h"
#include "requestlog.h"
#include "signinguard.h"
#include "webpages.h"

#include <memory>
#include <string>

class Database;
struct ServiceConfig;

// Everything the service answers over HTTP; one instance serves every listener.
class KeloService {
public:
    KeloService(Database& db, const ServiceConfig& config);
    // Routes of one listener, and its limits.
    void Configure(HttpServer& server);
    HttpServer::Limits Limits() const;

private:
    void logRequest(const HttpRequest& req, const HttpResponse& res);
    // The numbers a request was about, for its log line: those named in it, or those a "getinfo" handed out.
    static QString NumbersOf(const HttpRequest& req, const QString& action, const QString& answer);

    Database& db_;
    const ServiceConfig& config_;
    SignInGuard guard_;
    Actions actions_;
    WebPages pages_;
    RequestLog log_;
};

// One listening socket with its event loop and worker threads.
class Listener {
public:
    explicit Listener(KeloService& service);
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    // Port 0 picks a free port. Returns the bound port, or -1.
    int Bind(const std::string& host, int port);
    // Serves on threads of its own until Stop; false when it could not start.
    bool Start();
    void Stop();

private:
    HttpServer server_;
};
