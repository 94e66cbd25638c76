#pragma once

#include "accounts.h"
#include "delivery.h"
#include "serviceconfig.h"

#include <QString>

#include <optional>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

class Database;

// The service's web site: the notice page, registration, the signed-in account pages the client opens with a
// ticket, and the download page.
class WebPages {
public:
    WebPages(Database& db, const ServiceConfig& config);
    void Mount(httplib::Server& server);

private:
    // The public pages (publicpages.cpp).
    void info(const httplib::Request& req, httplib::Response& res);
    void registerForm(const httplib::Request& req, httplib::Response& res);
    void registerPost(const httplib::Request& req, httplib::Response& res);
    void ticketSignIn(const httplib::Request& req, httplib::Response& res);
    void loginForm(const httplib::Request& req, httplib::Response& res);
    void loginPost(const httplib::Request& req, httplib::Response& res);
    void logout(const httplib::Request& req, httplib::Response& res);
    void downloads(const httplib::Request& req, httplib::Response& res);

    // The account pages (accountpages.cpp); each needs a session.
    void money(const httplib::Request& req, httplib::Response& res);
    void moneyPost(const httplib::Request& req, httplib::Response& res);
    void record(const httplib::Request& req, httplib::Response& res);
    void message(const httplib::Request& req, httplib::Response& res);
    void personal(const httplib::Request& req, httplib::Response& res);
    void addProject(const httplib::Request& req, httplib::Response& res);
    void addProjectPost(const httplib::Request& req, httplib::Response& res);

    // The account of the request's session; without one the response is already a redirect to the login page.
    std::optional<Account> signedIn(const httplib::Request& req, httplib::Response& res);
    // Whether a posted form carries the session's form token.
    bool formTokenValid(const httplib::Request& req) const;
    // Checks name and password outside the database lock; the account when they match.
    std::optional<Account> checkPassword(const QString& name, const QString& password);
    void startSession(httplib::Response& res, qint64 accountId, const QString& path);

    Database& db_;
    const ServiceConfig& config_;
    Delivery delivery_;
};

// Shared by the page files.
namespace WebReply {
// Pages with forms refuse to be framed by other sites; the notice page is shown inside the client.
void Html(httplib::Response& res, const QString& html, int status = 200, bool framable = false);
// 303 after a form, 302 otherwise.
void Redirect(httplib::Response& res, const QString& path, int status = 302);
QString Param(const httplib::Request& req, const char* name);
QString SessionId(const httplib::Request& req);
} // namespace WebReply
