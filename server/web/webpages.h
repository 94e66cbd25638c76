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
    void root(const HttpRequest& req, HttpResponse& res);
    void styleSheet(const HttpRequest& req, HttpResponse& res);
    void info(const HttpRequest& req, HttpResponse& res);
    void registerForm(const HttpRequest& req, HttpResponse& res);
    void registerPost(const HttpRequest& req, HttpResponse& res);
    void ticketSignIn(const HttpRequest& req, HttpResponse& res);
    void loginForm(const HttpRequest& req, HttpResponse& res);
    void loginPost(const HttpRequest& req, HttpResponse& res);
    void logoutForm(const HttpRequest& req, HttpResponse& res);
    void logoutPost(const HttpRequest& req, HttpResponse& res);
    void downloads(const HttpRequest& req, HttpResponse& res);

    // The account pages (accountpages.cpp); each needs a session.
    void money(const HttpRequest& req, HttpResponse& res);
    void moneyPost(const HttpRequest& req, HttpResponse& res);
    void record(const HttpRequest& req, HttpResponse& res);
    void message(const HttpRequest& req, HttpResponse& res);
    void personal(const HttpRequest& req, HttpResponse& res);
    void addProject(const HttpRequest& req, HttpResponse& res);
    void addProjectPost(const HttpRequest& req, HttpResponse& res);
    void projects(const HttpRequest& req, HttpResponse& res);
    void passwordForm(const HttpRequest& req, HttpResponse& res);
    void passwordPost(const HttpRequest& req, HttpResponse& res);

    enum class SignIn { Ok, Wrong, Throttled, Locked };
    struct Checked {
        SignIn outcome = SignIn::Wrong;
        std::optional<Account> account;
    };

    // Whether browsers reach the pages over HTTPS: served so, or behind a proxy that does (--public-url https://).
    bool tls() const {
        return !config_.tlsCertificate.isEmpty() || config_.publicUrl.startsWith(u"https://", Qt::CaseInsensitive);
    }
    // The account of the request's session; without one the response is already a redirect to the login page.
    std::optional<Account> signedIn(const HttpRequest& req, HttpResponse& res);
    // Whether a posted form comes from this site and carries the session's form token.
    bool formTokenValid(const HttpRequest& req) const;
    // The same for the sign-in and registration forms, whose token is bound to the browser's form cookie.
    bool signInFormValid(const HttpRequest& req) const;
    // The token of a sign-in or registration form; gives the browser its form cookie when it has none.
    QString signInFormToken(const HttpRequest& req, HttpResponse& res) const;
    // A whole account page of the signed-in user, with the menu's sign-out form.
    QString accountPage(const HttpRequest& req, const QString& title, const QString& body,
                        const Account& account) const;
    // Checks name and password outside the database lock, under the sign-in guard.
    Checked checkPassword(const QString& name, const QString& password, const std::string& address);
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
// A parameter of the query or of a posted form.
QString Param(const HttpRequest& req, const char* name);
QString SessionId(const HttpRequest& req);
} // namespace WebReply
