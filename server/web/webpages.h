#pragma once

#include "accounts.h"
#include "delivery.h"
#include "registrationguard.h"
#include "serviceconfig.h"
#include "signinguard.h"

#include <QString>

#include <optional>
#include <string>

class HttpServer;
struct HttpRequest;
struct HttpResponse;

class Database;

// The service's web site: the notice page, registration, the signed-in account pages the client opens with a
// ticket, and the download page.
class WebPages {
public:
    WebPages(Database& db, const ServiceConfig& config, SignInGuard& guard);
    void Mount(HttpServer& server);

private:
    // The public pages (publicpages.cpp).
    void info(const HttpRequest& req, HttpResponse& res);
    void registerForm(const HttpRequest& req, HttpResponse& res);
    void registerPost(const HttpRequest& req, HttpResponse& res);
    void ticketSignIn(const HttpRequest& req, HttpResponse& res);
    void loginForm(const HttpRequest& req, HttpResponse& res);
    void loginPost(const HttpRequest& req, HttpResponse& res);
    void logout(const HttpRequest& req, HttpResponse& res);
    void downloads(const HttpRequest& req, HttpResponse& res);

    // The account pages (accountpages.cpp); each needs a session.
    void money(const HttpRequest& req, HttpResponse& res);
    void moneyPost(const HttpRequest& req, HttpResponse& res);
    void record(const HttpRequest& req, HttpResponse& res);
    void message(const HttpRequest& req, HttpResponse& res);
    void personal(const HttpRequest& req, HttpResponse& res);
    void addProject(const HttpRequest& req, HttpResponse& res);
    void addProjectPost(const HttpRequest& req, HttpResponse& res);

    // The account of the request's session; without one the response is already a redirect to the login page.
    std::optional<Account> signedIn(const HttpRequest& req, HttpResponse& res);
    // Whether a posted form carries the session's form token.
    bool formTokenValid(const HttpRequest& req) const;
    // Checks name and password outside the database lock, under the sign-in guard; the account when they match.
    std::optional<Account> checkPassword(const QString& name, const QString& password, const std::string& address);
    void startSession(HttpResponse& res, qint64 accountId, const QString& path);

    Database& db_;
    const ServiceConfig& config_;
    SignInGuard& guard_;
    RegistrationGuard registrations_;
    Delivery delivery_;
};

// Shared by the page files.
namespace WebReply {
// Pages with forms refuse to be framed by other sites; the notice page is shown inside the client.
void Html(HttpResponse& res, const QString& html, int status = 200, bool framable = false);
// 303 after a form, 302 otherwise.
void Redirect(HttpResponse& res, const QString& path, int status = 302);
QString Param(const HttpRequest& req, const char* name);
QString SessionId(const HttpRequest& req);
} // namespace WebReply
