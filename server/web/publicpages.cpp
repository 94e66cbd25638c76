// The public pages of the web site, the sign-in by ticket and the login form.
#include "webpages.h"

#include "accountrules.h"
#include "browserguard.h"
#include "database.h"
#include "html.h"
#include "httpserver.h"
#include "releases.h"
#include "secrets.h"
#include "signinticket.h"
#include "websessions.h"

namespace {

// Statuses for refused requests; pages that succeed take WebReply::Html's default of 200.
constexpr int kBadRequest = 400;
constexpr int kForbidden = 403;
constexpr int kNotFound = 404;
constexpr int kTooManyRequests = 429;

// One id shared by the problem message and the aria-describedby of the field it is about, so the
// two always match.
const QString kProblemId = QStringLiteral("problem");

// Name, type and autocomplete are fixed ASCII literals read with fromLatin1; label and value are
// QStrings and are escaped when written.
struct Field {
    QString label;
    const char* name;
    const char* type;
    const char* autocomplete;
    QString value;
};

// A labelled input; the one the problem is about names the message, so a screen reader reads it with the field.
QString formField(const Field& f, bool described) {
    // The name doubles as the id, so the label's for attribute points at the input. All six values
    // go in through one arg call, so a "%2" typed into the value is not substituted again.
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" type=\"%3\" autocomplete=\"%4\" "
                          "required value=\"%5\"%6>\n")
        .arg(QString::fromLatin1(f.name), Html::Escape(f.label), QString::fromLatin1(f.type),
             QString::fromLatin1(f.autocomplete), Html::Escape(f.value),
             described ? QStringLiteral(" aria-describedby=\"%1\" aria-invalid=\"true\"").arg(kProblemId) : QString());
}

// An empty problem gives no message at all, so a fresh form shows nothing above it.
QString problemHtml(const QString& problem) {
    return problem.isEmpty() ? QString() : Html::Message(problem, true, kProblemId);
}

// The field is named csrf, the name signInFormValid reads back from the posted body.
QString hiddenToken(const QString& token) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">\n").arg(Html::Escape(token));
}

QString loginFormHtml(const QString& token, const QString& next, const QString& name, const QString& problem) {
    // An empty name means the problem is about the name, so the name field is marked; otherwise
    // the password field is. A post with user "" marks the user field, while "bob" with a wrong
    // password marks the password field. The password is never put back into the form.
    const bool problemIsName = !problem.isEmpty() && name.isEmpty();
    return problemHtml(problem) + QStringLiteral("<form method=\"post\" action=\"/User/login.aspx\">\n") +
           hiddenToken(token) + formField({QStringLiteral("用户名"), "user", "text", "username", name}, problemIsName) +
           formField({QStringLiteral("密码"), "password", "password", "current-password", QString()},
                     !problem.isEmpty() && !problemIsName) +
           QStringLiteral("<input type=\"hidden\" name=\"next\" value=\"%1\">\n<button type=\"submit\">登录</button>\n"
                          "</form>\n<p>还没有帐号？<a href=\"/register.aspx\">马上注册</a></p>")
               .arg(Html::Escape(next));
}

// Which field a registration problem is about: 0 the name, 1 the password, 2 the repeat, -1 none.
QString registerFormHtml(const QString& token, const QString& name, const QString& problem, int problemField) {
    // Only the name is refilled after a problem, and both password fields come back empty.
    // problemField picks the one field to mark; -1 marks none.
    return problemHtml(problem) + QStringLiteral("<form method=\"post\" action=\"/register.aspx\">\n") +
           hiddenToken(token) +
           formField({QStringLiteral("用户名"), "user", "text", "username", name}, problemField == 0) +
           formField({QStringLiteral("密码（6到64个字符，不能与用户名相同）"), "password", "password", "new-password",
                      QString()},
                     problemField == 1) +
           formField({QStringLiteral("确认密码"), "password2", "password", "new-password", QString()},
                     problemField == 2) +
           QStringLiteral("<button type=\"submit\">注册</button>\n</form>");
}

// A framable page gets the same policy without frame-ancestors, so the client can show it in its
// own view.
void securityHeaders(HttpResponse& res, bool framable) {
    // Styles from this site only, no scripts at all, forms post here only.
    std::string policy = "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; base-uri 'none'";
    if (!framable)
        policy += "; frame-ancestors 'self'";
    res.set_header("Content-Security-Policy", policy);
    // Addresses of these pages carry nothing for other sites.
    res.set_header("Referrer-Policy", "same-origin");
}

} // namespace

namespace WebReply {

// Every HTML page is no-store, so signed-in pages and form tokens do not stay in caches.
// Unframable pages get X-Frame-Options as well as frame-ancestors, so a browser that honours
// either one refuses other sites' frames.
void Html(HttpResponse& res, const QString& html, int status, bool framable) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    if (!framable)
        res.set_header("X-Frame-Options", "SAMEORIGIN");
    securityHeaders(res, framable);
    res.set_content(html.toStdString(), "text/html; charset=utf-8");
}

// Redirects do not go through securityHeaders, so the referrer policy is set here on its own.
void Redirect(HttpResponse& res, const QString& path, int status) {
    res.set_header("Referrer-Policy", "same-origin");
    res.set_redirect(path.toStdString(), status);
}

QString Param(const HttpRequest& req, const char* name) {
    return QString::fromStdString(req.get_param_value(name));
}

QString SessionId(const HttpRequest& req) {
    // The session id is read from the Cookie header only; an empty result means no session.
    return WebSessions::IdFromCookieHeader(QString::fromStdString(req.get_header_value("Cookie")));
}

} // namespace WebReply

// The registration guard and the delivery member are built from the same config the pages read.
WebPages::WebPages(Database& db, const ServiceConfig& config, SignInGuard& guard)
    : db_(db), config_(config), guard_(guard), registrations_(config), delivery_(config) {}

void WebPages::Mount(HttpServer& server) {
    // Wraps a member function pointer in a handler that captures this. The server calls back into
    // this object, so it must outlive the server's use of the handlers.
    const auto route = [this](void (WebPages::*page)(const HttpRequest&, HttpResponse&)) {
        return [this, page](const HttpRequest& req, HttpResponse& res) {
            (this->*page)(req, res);
        };
    };
    server.Get("/", route(&WebPages::root));
    server.Get(Html::kStyleSheetPath, route(&WebPages::styleSheet));
    server.Get("/info/info.html", route(&WebPages::info));
    server.Get("/register.aspx", route(&WebPages::registerForm));
    server.Post("/register.aspx", route(&WebPages::registerPost));
    server.Get("/ref.aspx", route(&WebPages::ticketSignIn));
    server.Get("/User/login.aspx", route(&WebPages::loginForm));
    server.Post("/User/login.aspx", route(&WebPages::loginPost));
    server.Get("/User/logout.aspx", route(&WebPages::logoutForm));
    server.Post("/User/logout.aspx", route(&WebPages::logoutPost));
    server.Get("/htm.aspx", route(&WebPages::downloads));
    server.Get("/User/money.aspx", route(&WebPages::money));
    // Money out of nothing is for the demo and test deployments only.
    if (config_.allowTopUp)
        server.Post("/User/money.aspx", route(&WebPages::moneyPost));
    server.Get("/User/record.aspx", route(&WebPages::record));
    server.Get("/User/message.aspx", route(&WebPages::message));
    server.Get("/User/personal.aspx", route(&WebPages::personal));
    server.Get("/User/Add_project.aspx", route(&WebPages::addProject));
    server.Post("/User/Add_project.aspx", route(&WebPages::addProjectPost));
    server.Get("/User/projects.aspx", route(&WebPages::projects));
    server.Get("/User/password.aspx", route(&WebPages::passwordForm));
    server.Post("/User/password.aspx", route(&WebPages::passwordPost));
}

// The bare site root has no page of its own and sends the browser to the login form with a 302.
void WebPages::root(const HttpRequest&, HttpResponse& res) {
    WebReply::Redirect(res, QStringLiteral("/User/login.aspx"));
}

void WebPages::styleSheet(const HttpRequest&, HttpResponse& res) {
    // The style sheet alone may be cached, for an hour, while HTML pages are no-store. It is
    // written without WebReply::Html, so it gets none of the security headers.
    res.set_header("Cache-Control", "max-age=3600");
    res.set_content(Html::StyleSheet().toStdString(), "text/css; charset=utf-8");
}

void WebPages::info(const HttpRequest&, HttpResponse& res) {
    // The client shows this page in its task area, in a plain text browser: simple markup without the site's
    // header bar and style sheet, and the controls named as the client shows them.
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>平台公告 - Kelo验证码平台</title>\n</head>\n<body>\n<h3>平台公告</h3>\n<ul>\n"
        "<li>欢迎使用Kelo验证码平台。选择收藏的项目，点击“获取号码”即可开始接收验证码。</li>\n"
        "<li>勾选“同一项目同一号码接收多条短信”后，同一号码可为同一项目连续接收多条短信。</li>\n"
        "<li>号码在收到第一条短信时按项目单价扣费；未收到短信的号码不扣费，请及时点击“释放号码”释放不用的号码。</li>\n"
        "<li>找不到需要的项目？在“项目管理”页中搜索并点击“收藏项目”；平台还没有的项目，可在网站上提交，"
        "审核通过后即可使用。</li>\n</ul>\n</body>\n</html>\n");
    // framable is true, so there is no X-Frame-Options and no frame-ancestors, and the client can
    // embed the page.
    WebReply::Html(res, html, 200, true);
}

QString WebPages::signInFormToken(const HttpRequest& req, HttpResponse& res) const {
    // The browser's existing form cookie id is reused, so a token shown earlier still matches.
    // Only a browser without the cookie gets a new id and a Set-Cookie. The token is derived from
    // the id the same way signInFormValid derives it at post time.
    QString id = BrowserGuard::FormCookieId(req);
    if (id.isEmpty()) {
        id = BrowserGuard::NewFormCookieId();
        res.set_header("Set-Cookie", BrowserGuard::FormCookieValue(id, tls()).toStdString());
    }
    return BrowserGuard::SignInFormToken(id);
}

bool WebPages::signInFormValid(const HttpRequest& req) const {
    const QString id = BrowserGuard::FormCookieId(req);
    // All three must hold: the request comes from this site, the browser sent its form cookie, and
    // the posted csrf field equals the token derived from that cookie. A post without the cookie
    // is refused even if it carries a token.
    return BrowserGuard::FromThisSite(req, tls()) && !id.isEmpty() &&
           BrowserGuard::BodyField(req, "csrf") == BrowserGuard::SignInFormToken(id);
}

void WebPages::registerForm(const HttpRequest& req, HttpResponse& res) {
    const QString token = signInFormToken(req, res);
    WebReply::Html(res, Html::Page(QStringLiteral("注册新用户"), registerFormHtml(token, QString(), QString(), -1)));
}

void WebPages::registerPost(const HttpRequest& req, HttpResponse& res) {
    const QString name = BrowserGuard::BodyField(req, "user").trimmed();
    const QString password = BrowserGuard::BodyField(req, "password");
    QString problem;
    int problemField = -1;
    // 400 unless a branch below sets another status; a taken name keeps 400.
    int status = kBadRequest;
    // Another site's post would spend this address's registrations: it is refused before anything counts.
    if (!signInFormValid(req)) {
        problem = QStringLiteral("表单已过期，请重新提交");
        status = kForbidden;
    } else if (problem = AccountRules::NewNameProblem(name); !problem.isEmpty()) {
        problemField = 0;
    } else if (problem = AccountRules::NewPasswordProblem(password, name); !problem.isEmpty()) {
        problemField = 1;
    } else if (password != BrowserGuard::BodyField(req, "password2")) {
        problem = QStringLiteral("两次输入的密码不一致");
        problemField = 2;
    } else if (!registrations_.Admit(QString::fromStdString(req.remote_addr))) {
        // Counted before a taken name is told, so names cannot be listed faster than accounts can be made.
        problem = QStringLiteral("注册过于频繁，请稍后再试");
        status = kTooManyRequests;
    } else {
        // This only reads whether the name exists. The insert below checks again in its own
        // transaction, since another registration can take the name between the two.
        Transaction tx(db_);
        if (AccountRules::NameTaken(db_, name)) {
            problem = QStringLiteral("该用户名已被注册");
            problemField = 0;
        }
        tx.commit();
    }
    if (problem.isEmpty()) {
        NewAccount account;
        account.name = name;
        // The hash is computed before the transaction opens, so the hashing does not run inside
        // it.
        const QString hash = HashPassword(password);
        Transaction tx(db_);
        // A name taken since the first check and Create returning 0 are both reported as a taken
        // name.
        if (AccountRules::NameTaken(db_, name) || Accounts::Create(db_, account, hash, config_.clock()) == 0) {
            problem = QStringLiteral("该用户名已被注册");
            problemField = 0;
        }
        tx.commit();
    }
    if (!problem.isEmpty()) {
        // The refilled form gets a new token, and the status is whichever refusal was reached:
        // 403, 429 or 400.
        const QString token = signInFormToken(req, res);
        WebReply::Html(res,
                       Html::Page(QStringLiteral("注册新用户"), registerFormHtml(token, name, problem, problemField)),
                       status);
        return;
    }
    // Registering does not start a session; the page only links to the login form.
    WebReply::Html(res,
                   Html::Page(QStringLiteral("注册成功"),
                              Html::Message(QStringLiteral("帐号 %1 已创建，现在可以在客户端登录。").arg(name), false) +
                                  QStringLiteral("<p><a href=\"/User/login.aspx\">登录帐号页面</a></p>")));
}

WebPages::Checked WebPages::checkPassword(const QString& name, const QString& password, const std::string& address) {
    const QString client = QString::fromStdString(address);
    // A refused name and address stop before Authenticate, so throttled guesses never reach the
    // account check.
    if (guard_.Refused(name, client))
        return {SignIn::Throttled, std::nullopt};
    std::optional<Account> account = Accounts::Authenticate(db_, name, password);
    if (!account) {
        // Only a wrong password counts as a failure. A correct one is reported to the guard as a
        // success even when the account turns out to be locked.
        guard_.Failed(name, client);
        return {SignIn::Wrong, std::nullopt};
    }
    guard_.Succeeded(name, client);
    // Said only to whoever knows the password, as the client is told.
    if (account->locked)
        return {SignIn::Locked, std::nullopt};
    return {SignIn::Ok, account};
}

// The session row is committed before the cookie goes out, and the 303 makes the browser fetch the
// target with GET.
void WebPages::startSession(HttpResponse& res, qint64 accountId, const QString& path) {
    Transaction tx(db_);
    const QString session = WebSessions::Start(db_, accountId, config_.clock());
    tx.commit();
    res.set_header("Set-Cookie", WebSessions::SetCookieValue(session, tls()).toStdString());
    res.set_header("Cache-Control", "no-store");
    WebReply::Redirect(res, path, 303);
}

void WebPages::ticketSignIn(const HttpRequest& req, HttpResponse& res) {
    // The link carries the password and signs in whoever follows it: a page of another site must not be able to
    // sign the user in to an account of its choosing, nor to learn where the link led.
    if (!BrowserGuard::FromThisSite(req, tls())) {
        // Status 403, with a link to the ordinary login form.
        WebReply::Html(res,
                       Html::Page(QStringLiteral("无法登录"),
                                  Html::Message(QStringLiteral("此登录链接只能从客户端打开。"), true) +
                                      QStringLiteral("<p><a href=\"/User/login.aspx\">登录帐号页面</a></p>")),
                       kForbidden);
        return;
    }
    // A ticket that fails to decipher or has a non-local path comes back empty, so ticket->path is
    // already checked here.
    const std::optional<SignInTicket> ticket = SignInTicket::Read(WebReply::Param(req, "q"), config_.ticketKey);
    // When Hold returns true the handler stops and leaves the response to the guard.
    if (ticket && guard_.Hold(ticket->user, req, res))
        return;
    // Without a ticket, the default Checked (Wrong, no account) falls through to the "invalid or
    // expired" text below.
    const Checked checked = ticket ? checkPassword(ticket->user, ticket->password, req.remote_addr) : Checked{};
    if (!checked.account) {
        // Throttled and Locked get their own texts, while Wrong and a missing ticket share the
        // last one; all three are sent with status 400.
        const QString text = checked.outcome == SignIn::Throttled ? QStringLiteral("尝试过多，请稍后再试。")
                             : checked.outcome == SignIn::Locked
                                 ? QStringLiteral("帐号已锁定。")
                                 : QStringLiteral("登录凭据无效或已过期，请重新从客户端打开，或直接登录。");
        WebReply::Html(res,
                       Html::Page(QStringLiteral("无法登录"),
                                  Html::Message(text, true) +
                                      QStringLiteral("<p><a href=\"/User/login.aspx\">登录帐号页面</a></p>")),
                       kBadRequest);
        return;
    }
    // Only reached with an account, so ticket is set and its path is local.
    startSession(res, checked.account->id, ticket->path);
}

void WebPages::loginForm(const HttpRequest& req, HttpResponse& res) {
    // next is only carried into the form here; it is checked when the form is posted.
    const QString next = WebReply::Param(req, "next");
    const QString token = signInFormToken(req, res);
    WebReply::Html(res, Html::Page(QStringLiteral("登录"), loginFormHtml(token, next, QString(), QString())));
}

void WebPages::loginPost(const HttpRequest& req, HttpResponse& res) {
    QString next = BrowserGuard::BodyField(req, "next");
    const QString name = BrowserGuard::BodyField(req, "user").trimmed();
    // Captures name and next by reference, so a refused form comes back with the typed name and
    // the same next under a fresh token.
    const auto refuse = [&](const QString& problem, int status) {
        const QString token = signInFormToken(req, res);
        WebReply::Html(res, Html::Page(QStringLiteral("登录"), loginFormHtml(token, next, name, problem)), status);
    };
    // Another site must not sign the user in to its own account.
    if (!signInFormValid(req)) {
        refuse(QStringLiteral("表单已过期，请重新登录"), kForbidden);
        return;
    }
    // As in ticketSignIn, a true Hold ends the handler with the guard's response.
    if (guard_.Hold(name, req, res))
        return;
    const Checked checked = checkPassword(name, BrowserGuard::BodyField(req, "password"), req.remote_addr);
    // Every outcome but Ok returns, so checked.account is set after the switch.
    switch (checked.outcome) {
    case SignIn::Ok:
        break;
    case SignIn::Throttled:
        refuse(QStringLiteral("尝试过多，请稍后再试"), kTooManyRequests);
        return;
    case SignIn::Locked:
        refuse(QStringLiteral("帐号已锁定"), kForbidden);
        return;
    case SignIn::Wrong:
        refuse(QStringLiteral("用户名或密码错误"), kBadRequest);
        return;
    }
    // A next that is not a local page path falls back to the personal page. For example
    // "//example.com/x" passes the character pattern but holds "//", so it is replaced.
    if (!IsLocalPagePath(next))
        next = QStringLiteral("/User/personal.aspx");
    startSession(res, checked.account->id, next);
}

void WebPages::logoutForm(const HttpRequest& req, HttpResponse& res) {
    // Kept for old links and bookmarks: it asks, since a GET any page can send must not end the session.
    std::optional<Account> account;
    {
        Transaction tx(db_);
        // The account is looked up in its own short transaction; an expired session or a locked
        // account counts as none.
        account = WebSessions::Current(db_, WebReply::SessionId(req), config_.clock());
        tx.commit();
    }
    if (!account) {
        WebReply::Redirect(res, QStringLiteral("/User/login.aspx"));
        return;
    }
    // The form carries the session's form token, which logoutPost checks through formTokenValid
    // before ending anything.
    const QString body = QStringLiteral("<form method=\"post\" action=\"/User/logout.aspx\">\n") +
                         hiddenToken(WebSessions::FormToken(WebReply::SessionId(req))) +
                         QStringLiteral("<p>退出帐号 %1？</p>\n<button type=\"submit\">退出</button>\n</form>")
                             .arg(Html::Escape(account->name));
    WebReply::Html(res, accountPage(req, QStringLiteral("退出"), body, *account));
}

void WebPages::logoutPost(const HttpRequest& req, HttpResponse& res) {
    // A post that fails the check gets 403 and leaves the session alive.
    if (!formTokenValid(req)) {
        WebReply::Html(res,
                       Html::Page(QStringLiteral("退出"), Html::Message(QStringLiteral("表单已过期。"), true) +
                                                              QStringLiteral("<p><a href=\"/User/personal.aspx\">"
                                                                             "返回帐号管理</a></p>")),
                       kForbidden);
        return;
    }
    const QString session = WebReply::SessionId(req);
    {
        Transaction tx(db_);
        // The row is deleted by the digest of the cookie's id; an unknown id deletes nothing.
        WebSessions::End(db_, session);
        tx.commit();
    }
    // An empty id makes SetCookieValue send Max-Age=0, which clears the browser's cookie.
    res.set_header("Set-Cookie", WebSessions::SetCookieValue(QString(), tls()).toStdString());
    WebReply::Redirect(res, QStringLiteral("/User/login.aspx"), 303);
}

void WebPages::downloads(const HttpRequest& req, HttpResponse& res) {
    // Only id=34 serves this page; any other or missing id gets a 404 page.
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
    // With no release or no packages directory, the page shows an informational message, still
    // with status 200.
    if (!latest || config_.packagesDir.isEmpty()) {
        body = Html::Message(QStringLiteral("暂无可下载的版本。"), false);
    } else {
        const auto link = [&](const QString& label, const QString& file) {
            // The link path is '/' plus PackagePath, and the signature link is that same path with
            // ".minisig" appended.
            const QString path = u'/' + Releases::PackagePath(latest->version, file);
            return QStringLiteral("<li>%1：<a href=\"%2\">%3</a>（<a href=\"%2.minisig\">签名</a>）</li>\n")
                .arg(Html::Escape(label), Html::Escape(path), Html::Escape(file));
        };
        // The updater item is left out when the release has none.
        body = QStringLiteral("<p>最新版本：%1</p>\n<ul>\n").arg(Html::Escape(latest->version)) +
               link(QStringLiteral("客户端程序包"), latest->player) +
               (latest->updater.isEmpty() ? QString() : link(QStringLiteral("升级程序包"), latest->updater)) +
               QStringLiteral("</ul>\n<p>下载后解压到客户端所在的文件夹，覆盖原有文件即可。</p>");
    }
    WebReply::Html(res, Html::Page(QStringLiteral("下载最新版本"), body));
}
