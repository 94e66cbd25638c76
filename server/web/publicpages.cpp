// The public pages of the web site, the sign-in by ticket and the login form.
#include "webpages.h"

#include "database.h"
#include "html.h"
#include "httpserver.h"
#include "releases.h"
#include "secrets.h"
#include "signinticket.h"
#include "websessions.h"

namespace {

constexpr int kBadRequest = 400;
constexpr int kNotFound = 404;
constexpr int kTooManyRequests = 429;

QString formField(const QString& label, const char* name, const char* type, const QString& value = QString()) {
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" type=\"%3\" value=\"%4\">\n")
        .arg(QString::fromLatin1(name), Html::Escape(label), QString::fromLatin1(type), Html::Escape(value));
}

QString loginFormHtml(const QString& next, const QString& problem) {
    return (problem.isEmpty() ? QString() : Html::Message(problem, true)) +
           QStringLiteral("<form method=\"post\" action=\"/User/login.aspx\">\n") +
           formField(QStringLiteral("用户名"), "user", "text") +
           formField(QStringLiteral("密码"), "password", "password") +
           QStringLiteral("<input type=\"hidden\" name=\"next\" value=\"%1\">\n<button type=\"submit\">登录</button>\n"
                          "</form>\n<p>还没有帐号？<a href=\"/register.aspx\">马上注册</a></p>")
               .arg(Html::Escape(next));
}

QString registerFormHtml(const QString& name, const QString& problem) {
    return (problem.isEmpty() ? QString() : Html::Message(problem, true)) +
           QStringLiteral("<form method=\"post\" action=\"/register.aspx\">\n") +
           formField(QStringLiteral("用户名"), "user", "text", name) +
           formField(QStringLiteral("密码（6到64个字符）"), "password", "password") +
           formField(QStringLiteral("确认密码"), "password2", "password") +
           QStringLiteral("<button type=\"submit\">注册</button>\n</form>");
}

} // namespace

namespace WebReply {

void Html(HttpResponse& res, const QString& html, int status, bool framable) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    if (!framable)
        res.set_header("X-Frame-Options", "SAMEORIGIN");
    res.set_content(html.toStdString(), "text/html; charset=utf-8");
}

void Redirect(HttpResponse& res, const QString& path, int status) {
    res.set_redirect(path.toStdString(), status);
}

QString Param(const HttpRequest& req, const char* name) {
    return QString::fromStdString(req.get_param_value(name));
}

QString SessionId(const HttpRequest& req) {
    return WebSessions::IdFromCookieHeader(QString::fromStdString(req.get_header_value("Cookie")));
}

} // namespace WebReply

WebPages::WebPages(Database& db, const ServiceConfig& config, SignInGuard& guard)
    : db_(db), config_(config), guard_(guard), registrations_(config), delivery_(config) {}

void WebPages::Mount(HttpServer& server) {
    const auto route = [this](void (WebPages::*page)(const HttpRequest&, HttpResponse&)) {
        return [this, page](const HttpRequest& req, HttpResponse& res) {
            (this->*page)(req, res);
        };
    };
    server.Get("/info/info.html", route(&WebPages::info));
    server.Get("/register.aspx", route(&WebPages::registerForm));
    server.Post("/register.aspx", route(&WebPages::registerPost));
    server.Get("/ref.aspx", route(&WebPages::ticketSignIn));
    server.Get("/User/login.aspx", route(&WebPages::loginForm));
    server.Post("/User/login.aspx", route(&WebPages::loginPost));
    server.Get("/User/logout.aspx", route(&WebPages::logout));
    server.Get("/htm.aspx", route(&WebPages::downloads));
    server.Get("/User/money.aspx", route(&WebPages::money));
    server.Post("/User/money.aspx", route(&WebPages::moneyPost));
    server.Get("/User/record.aspx", route(&WebPages::record));
    server.Get("/User/message.aspx", route(&WebPages::message));
    server.Get("/User/personal.aspx", route(&WebPages::personal));
    server.Get("/User/Add_project.aspx", route(&WebPages::addProject));
    server.Post("/User/Add_project.aspx", route(&WebPages::addProjectPost));
}

void WebPages::info(const HttpRequest&, HttpResponse& res) {
    // The client shows this page in its task area, in a plain text browser: simple markup without the site's
    // header bar and style sheet, and the controls named as the client shows them.
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>平台公告 - Kelo验证码平台</title>\n</head>\n<body>\n<h3>平台公告</h3>\n<ul>\n"
        "<li>欢迎使用Kelo验证码平台。选择收藏的项目，点击“获取号码”即可开始接收验证码。</li>\n"
        "<li>勾选“同一项目同一号码接收多条短信”后，同一号码可为同一项目连续接收多条短信。</li>\n"
        "<li>号码在收到第一条短信时按项目单价扣费；未收到短信的号码不扣费，请及时点击“释放号码”释放不用的号码。</li>\n"
        "<li>找不到需要的项目？在“项目管理”页中搜索并点击“收藏项目”；平台还没有的项目，可在网站上提交，"
        "审核通过后即可使用。</li>\n</ul>\n</body>\n</html>\n");
    WebReply::Html(res, html, 200, true);
}

void WebPages::registerForm(const HttpRequest&, HttpResponse& res) {
    WebReply::Html(res, Html::Page(QStringLiteral("注册新用户"), registerFormHtml(QString(), QString())));
}

void WebPages::registerPost(const HttpRequest& req, HttpResponse& res) {
    const QString name = WebReply::Param(req, "user").trimmed();
    const QString password = WebReply::Param(req, "password");
    QString problem = Accounts::NameProblem(name);
    if (problem.isEmpty())
        problem = Accounts::PasswordProblem(password);
    if (problem.isEmpty() && password != WebReply::Param(req, "password2"))
        problem = QStringLiteral("两次输入的密码不一致");
    // The cheap refusals come before the slow hash.
    if (problem.isEmpty()) {
        Transaction tx(db_);
        if (Accounts::ByName(db_, name))
            problem = QStringLiteral("该用户名已被注册");
        tx.commit();
    }
    int status = kBadRequest;
    if (problem.isEmpty() && !registrations_.Admit(QString::fromStdString(req.remote_addr))) {
        problem = QStringLiteral("注册过于频繁，请稍后再试");
        status = kTooManyRequests;
    }
    if (problem.isEmpty()) {
        NewAccount account;
        account.name = name;
        const QString hash = HashPassword(password);
        Transaction tx(db_);
        if (Accounts::Create(db_, account, hash, config_.clock()) == 0)
            problem = QStringLiteral("该用户名已被注册");
        tx.commit();
    }
    if (!problem.isEmpty()) {
        WebReply::Html(res, Html::Page(QStringLiteral("注册新用户"), registerFormHtml(name, problem)), status);
        return;
    }
    WebReply::Html(res,
                   Html::Page(QStringLiteral("注册成功"),
                              Html::Message(QStringLiteral("帐号 %1 已创建，现在可以在客户端登录。").arg(name), false) +
                                  QStringLiteral("<p><a href=\"/User/login.aspx\">登录帐号页面</a></p>")));
}

std::optional<Account> WebPages::checkPassword(const QString& name, const QString& password,
                                               const std::string& address) {
    const QString client = QString::fromStdString(address);
    if (guard_.Refused(name, client))
        return std::nullopt;
    std::optional<Account> account = Accounts::Authenticate(db_, name, password);
    if (!account) {
        guard_.Failed(name, client);
        return std::nullopt;
    }
    guard_.Succeeded(name, client);
    if (account->locked)
        return std::nullopt;
    return account;
}

void WebPages::startSession(HttpResponse& res, qint64 accountId, const QString& path) {
    Transaction tx(db_);
    const QString session = WebSessions::Start(db_, accountId, config_.clock());
    tx.commit();
    res.set_header("Set-Cookie", WebSessions::SetCookieValue(session).toStdString());
    res.set_header("Cache-Control", "no-store");
    WebReply::Redirect(res, path, 303);
}

void WebPages::ticketSignIn(const HttpRequest& req, HttpResponse& res) {
    const std::optional<SignInTicket> ticket = SignInTicket::Read(WebReply::Param(req, "q"), config_.ticketKey);
    if (ticket && guard_.Hold(ticket->user, req, res))
        return;
    const std::optional<Account> account =
        ticket ? checkPassword(ticket->user, ticket->password, req.remote_addr) : std::nullopt;
    if (!account) {
        WebReply::Html(
            res,
            Html::Page(QStringLiteral("无法登录"),
                       Html::Message(QStringLiteral("登录凭据无效或已过期，请重新从客户端打开，或直接登录。"), true) +
                           QStringLiteral("<p><a href=\"/User/login.aspx\">登录帐号页面</a></p>")),
            kBadRequest);
        return;
    }
    startSession(res, account->id, ticket->path);
}

void WebPages::loginForm(const HttpRequest& req, HttpResponse& res) {
    const QString next = WebReply::Param(req, "next");
    WebReply::Html(res, Html::Page(QStringLiteral("登录"), loginFormHtml(next, QString())));
}

void WebPages::loginPost(const HttpRequest& req, HttpResponse& res) {
    QString next = WebReply::Param(req, "next");
    const QString name = WebReply::Param(req, "user").trimmed();
    if (guard_.Hold(name, req, res))
        return;
    const std::optional<Account> account = checkPassword(name, WebReply::Param(req, "password"), req.remote_addr);
    if (!account) {
        WebReply::Html(res, Html::Page(QStringLiteral("登录"), loginFormHtml(next, QStringLiteral("用户名或密码错误"))),
                       kBadRequest);
        return;
    }
    if (!IsLocalPagePath(next))
        next = QStringLiteral("/User/personal.aspx");
    startSession(res, account->id, next);
}

void WebPages::logout(const HttpRequest& req, HttpResponse& res) {
    const QString session = WebReply::SessionId(req);
    if (!session.isEmpty()) {
        Transaction tx(db_);
        WebSessions::End(db_, session);
        tx.commit();
    }
    res.set_header("Set-Cookie", WebSessions::SetCookieValue(QString()).toStdString());
    WebReply::Redirect(res, QStringLiteral("/User/login.aspx"));
}

void WebPages::downloads(const HttpRequest& req, HttpResponse& res) {
    if (WebReply::Param(req, "id") != u"34") {
        WebReply::Html(res,
                       Html::Page(QStringLiteral("页面不存在"), Html::Message(QStringLiteral("没有这个页面。"), true)),
                       kNotFound);
        return;
    }
    std::optional<Release> latest;
    {
        Transaction tx(db_);
        latest = Releases::Latest(db_);
        tx.commit();
    }
    QString body;
    if (!latest || config_.packagesDir.isEmpty()) {
        body = Html::Message(QStringLiteral("暂无可下载的版本。"), false);
    } else {
        const auto link = [&](const QString& label, const QString& file) {
            const QString path = u'/' + Releases::PackagePath(latest->version, file);
            return QStringLiteral("<li>%1：<a href=\"%2\">%3</a>（<a href=\"%2.minisig\">签名</a>）</li>\n")
                .arg(Html::Escape(label), Html::Escape(path), Html::Escape(file));
        };
        body = QStringLiteral("<p>最新版本：%1</p>\n<ul>\n").arg(Html::Escape(latest->version)) +
               link(QStringLiteral("客户端程序包"), latest->player) +
               (latest->updater.isEmpty() ? QString() : link(QStringLiteral("升级程序包"), latest->updater)) +
               QStringLiteral("</ul>\n<p>下载后解压到客户端所在的文件夹，覆盖原有文件即可。</p>");
    }
    WebReply::Html(res, Html::Page(QStringLiteral("下载最新版本"), body));
}
