// The signed-in account pages: balance and top-up, money log, received SMS, account, new project.
#include "webpages.h"

#include "accountrules.h"
#include "browserguard.h"
#include "database.h"
#include "html.h"
#include "httpserver.h"
#include "money.h"
#include "projects.h"
#include "secrets.h"
#include "websessions.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

constexpr int kRowsShown = 100;
constexpr int kForbidden = 403;
const QList<qint64> kTopUps{1000, 5000, 10000};

QString hiddenToken(const QString& token) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">\n").arg(Html::Escape(token));
}

QString typeName(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("收短信");
    case 1:
        return QStringLiteral("发短信");
    default:
        return QStringLiteral("收发短信");
    }
}

// The fields of the project form, as posted; shown again as they were when the form is refused.
struct ProjectFields {
    QString name, address, price, type, recv, notes;
};

QString textInput(const QString& label, const char* name, const QString& hint, const QString& value, bool described,
                  int most) {
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" placeholder=\"%3\" value=\"%4\" "
                          "maxlength=\"%5\"%6>\n")
        // One arg() call: a later one would fill in a "%1" the user typed.
        .arg(QString::fromLatin1(name), Html::Escape(label), Html::Escape(hint), Html::Escape(value),
             QString::number(most),
             described ? QStringLiteral(" aria-describedby=\"problem\" aria-invalid=\"true\"") : QString());
}

constexpr int kNameMost = 40;
constexpr int kTextMost = 200;

// problemField: the name of the field the problem is about, or empty.
QString addProjectForm(const QString& token, const ProjectFields& f, const QString& problem,
                       const QString& problemField) {
    QString types;
    const QStringList typeNames{QStringLiteral("收短信"), QStringLiteral("发短信"), QStringLiteral("收发短信")};
    for (int i = 0; i < typeNames.size(); ++i) {
        types += QStringLiteral("<option value=\"%1\"%2>%3</option>")
                     .arg(i)
                     .arg(f.type == QString::number(i) ? QStringLiteral(" selected") : QString(), typeNames.at(i));
    }
    return (problem.isEmpty() ? QString() : Html::Message(problem, true, QStringLiteral("problem"))) +
           QStringLiteral("<form method=\"post\" action=\"/User/Add_project.aspx\">\n") + hiddenToken(token) +
           textInput(QStringLiteral("项目名称（最多40个字符）"), "name", QStringLiteral("例如：某某网"), f.name,
                     problemField == u"name", kNameMost) +
           textInput(QStringLiteral("注册页面地址"), "address", QStringLiteral("http://www.example.com/register"),
                     f.address, problemField == u"address", kTextMost) +
           textInput(QStringLiteral("单价（元）"), "price", QStringLiteral("0.5"), f.price, problemField == u"price",
                     12) +
           QStringLiteral("<label for=\"type\">项目类型</label><select id=\"type\" name=\"type\">%1</select>\n")
               .arg(types) +
           textInput(QStringLiteral("接收号码（发短信项目，用逗号分隔）"), "recv", QStringLiteral("10690001,10690002"),
                     f.recv, problemField == u"recv", kTextMost) +
           textInput(QStringLiteral("项目说明"), "notes", QString(), f.notes, problemField == u"notes", kTextMost) +
           QStringLiteral("<button type=\"submit\">提交审核</button>\n</form>");
}

// Outside text put into a project must keep the wire records intact: no grave accents or line breaks.
QString oneLine(const QString& text) {
    QString out = text.trimmed();
    for (QChar& c : out) {
        if (c == u'`' || c.unicode() < 32)
            c = u' ';
    }
    return out;
}

// The client opens this address in the browser: a web address, with or without its scheme, never another
// scheme (javascript:, data:, file:).
bool isWebAddress(const QString& address) {
    static const QRegularExpression pattern(
        QStringLiteral("^(https?://)?[A-Za-z0-9\\-]+(\\.[A-Za-z0-9\\-]+)+(:\\d{1,5})?([/?#]\\S*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(address).hasMatch();
}

QString stateName(int state) {
    return state == 0 ? QStringLiteral("审核中") : QStringLiteral("已通过");
}

} // namespace

std::optional<Account> WebPages::signedIn(const HttpRequest& req, HttpResponse& res) {
    std::optional<Account> account;
    {
        Transaction tx(db_);
        account = WebSessions::Current(db_, WebReply::SessionId(req), config_.clock());
        tx.commit();
    }
    if (!account) {
        const QString next = QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(req.path)));
        WebReply::Redirect(res, QStringLiteral("/User/login.aspx?next=") + next);
    }
    return account;
}

bool WebPages::formTokenValid(const HttpRequest& req) const {
    const QString session = WebReply::SessionId(req);
    return BrowserGuard::FromThisSite(req, tls()) && !session.isEmpty() &&
           BrowserGuard::BodyField(req, "csrf") == WebSessions::FormToken(session);
}

QString WebPages::accountPage(const HttpRequest& req, const QString& title, const QString& body,
                              const Account& account) const {
    return Html::Page(title, body, account.name, WebSessions::FormToken(WebReply::SessionId(req)));
}

void WebPages::money(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QString body = QStringLiteral("<p>当前余额：<strong>%1</strong> 元</p>\n").arg(MoneyText(account->balance));
    if (!config_.allowTopUp) {
        body += Html::Message(QStringLiteral("本站暂未开通在线充值，请联系客服充值。"), false);
        WebReply::Html(res, accountPage(req, QStringLiteral("在线充值"), body, *account));
        return;
    }
    if (WebReply::Param(req, "done") == u"1")
        body += Html::Message(QStringLiteral("充值成功。"), false);
    body += QStringLiteral("<form method=\"post\" action=\"/User/money.aspx\">\n") +
            hiddenToken(WebSessions::FormToken(WebReply::SessionId(req))) +
            QStringLiteral("<label for=\"amount\">充值金额（演示充值，不会真实扣款）</label><select id=\"amount\" "
                           "name=\"amount\">");
    for (qint64 amount : kTopUps)
        body += QStringLiteral("<option value=\"%1\">%2 元</option>").arg(amount).arg(PriceText(amount));
    body += QStringLiteral("</select>\n<button type=\"submit\">立即充值</button>\n</form>");
    WebReply::Html(res, accountPage(req, QStringLiteral("在线充值"), body, *account));
}

void WebPages::moneyPost(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const qint64 amount = BrowserGuard::BodyField(req, "amount").toLongLong();
    if (!config_.allowTopUp || !formTokenValid(req) || !kTopUps.contains(amount)) {
        WebReply::Html(res,
                       accountPage(req, QStringLiteral("在线充值"),
                                   Html::Message(QStringLiteral("充值请求无效。"), true), *account),
                       kForbidden);
        return;
    }
    Transaction tx(db_);
    Accounts::ChangeBalance(db_, account->id, amount, QStringLiteral("在线充值（演示）"), config_.clock());
    tx.commit();
    WebReply::Redirect(res, QStringLiteral("/User/money.aspx?done=1"), 303);
}

void WebPages::record(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QList<QStringList> rows;
    {
        Transaction tx(db_);
        Query q = db_.query("SELECT at, amount, balance_after, reason FROM money_log WHERE account_id = ? "
                            "ORDER BY id DESC LIMIT ?");
        q.with(account->id, kRowsShown);
        while (q.next())
            rows.append({Html::Time(q.integer(0)), MoneyText(q.integer(1)), MoneyText(q.integer(2)), q.text(3)});
    }
    const QString body = rows.isEmpty() ? Html::Message(QStringLiteral("暂无资金记录。"), false)
                                        : Html::Table({QStringLiteral("时间"), QStringLiteral("金额（元）"),
                                                       QStringLiteral("余额（元）"), QStringLiteral("说明")},
                                                      rows, 3);
    WebReply::Html(res, accountPage(req, QStringLiteral("资金记录"), body, *account));
}

void WebPages::message(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QList<QStringList> rows;
    {
        Transaction tx(db_);
        delivery_.Catchup(db_, config_.clock());
        {
            Query q = db_.query("SELECT s.arrived_at, l.number, p.name, s.text, s.handed_at IS NOT NULL "
                                "FROM received_sms s JOIN leases l ON l.id = s.lease_id JOIN projects p ON p.id = "
                                "l.project_id WHERE l.account_id = ? ORDER BY s.arrived_at DESC, s.id DESC LIMIT ?");
            q.with(account->id, kRowsShown);
            while (q.next()) {
                rows.append({Html::Time(q.integer(0)), q.text(1), q.text(2), q.text(3),
                             q.integer(4) ? QStringLiteral("已取") : QStringLiteral("未取")});
            }
        }
        tx.commit();
    }
    const QString body = rows.isEmpty()
                             ? Html::Message(QStringLiteral("暂无短信记录。"), false)
                             : Html::Table({QStringLiteral("时间"), QStringLiteral("号码"), QStringLiteral("项目"),
                                            QStringLiteral("短信内容"), QStringLiteral("状态")},
                                           rows, 3);
    WebReply::Html(res, accountPage(req, QStringLiteral("短信记录"), body, *account));
}

void WebPages::personal(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QString body = Html::Table({QStringLiteral("项目"), QStringLiteral("内容")},
                               {{QStringLiteral("用户名"), account->name},
                                {QStringLiteral("余额"), MoneyText(account->balance) + QStringLiteral(" 元")},
                                {QStringLiteral("积分"), QString::number(account->points)},
                                {QStringLiteral("最多可同时获取号码数"), QString::number(account->maxNumbers)},
                                {QStringLiteral("状态"), QStringLiteral("正常")}});
    body += QStringLiteral(
        "<p><a href=\"/User/password.aspx\">修改密码</a>　<a href=\"/User/projects.aspx\">我的项目</a></p>");
    if (WebReply::Param(req, "changed") == u"1")
        body.prepend(Html::Message(QStringLiteral("密码已修改。"), false));
    WebReply::Html(res, accountPage(req, QStringLiteral("帐号管理"), body, *account));
}

void WebPages::addProject(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString body =
        addProjectForm(WebSessions::FormToken(WebReply::SessionId(req)), ProjectFields{}, QString(), QString());
    WebReply::Html(res, accountPage(req, QStringLiteral("添加项目"), body, *account));
}

void WebPages::addProjectPost(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const auto field = [&](const char* name) {
        return BrowserGuard::BodyField(req, name);
    };
    const ProjectFields posted{field("name"), field("address"), field("price"),
                               field("type"), field("recv"),    field("notes")};
    Project p;
    p.name = oneLine(posted.name);
    p.address = oneLine(posted.address);
    p.price = ParseMoney(posted.price.trimmed());
    bool typeRead = false;
    p.type = posted.type.toInt(&typeRead);
    p.state = 0;
    p.notes = oneLine(posted.notes);
    p.recvNumbers = oneLine(posted.recv).remove(u' ');
    QString problem;
    QString problemField;
    int status = 400;
    if (!formTokenValid(req)) {
        problem = QStringLiteral("表单已过期，请重新提交");
        status = kForbidden;
    } else if (p.name.isEmpty()) {
        problem = QStringLiteral("请填写项目名称");
        problemField = QStringLiteral("name");
    } else if (p.name.size() > kNameMost) {
        problem = QStringLiteral("项目名称最多40个字符，现在是%1个").arg(p.name.size());
        problemField = QStringLiteral("name");
    } else if (p.address.isEmpty() || p.address.size() > kTextMost || !isWebAddress(p.address)) {
        problem = QStringLiteral("请填写项目的注册页面网址，例如 http://www.example.com/register");
        problemField = QStringLiteral("address");
    } else if (p.price < 0 || p.price > 100000) {
        problem = QStringLiteral("单价须为0到1000元之间、最多两位小数的数字");
        problemField = QStringLiteral("price");
    } else if (!typeRead || p.type < 0 || p.type > 2) {
        problem = QStringLiteral("请选择项目类型");
    } else if (p.recvNumbers.size() > kTextMost) {
        problem = QStringLiteral("接收号码最多200个字符");
        problemField = QStringLiteral("recv");
    } else if (p.notes.size() > kTextMost) {
        problem = QStringLiteral("项目说明最多200个字符");
        problemField = QStringLiteral("notes");
    }
    if (!problem.isEmpty()) {
        const QString token = WebSessions::FormToken(WebReply::SessionId(req));
        WebReply::Html(res,
                       accountPage(req, QStringLiteral("添加项目"),
                                   addProjectForm(token, posted, problem, problemField), *account),
                       status);
        return;
    }
    qint64 id = 0;
    {
        Transaction tx(db_);
        id = Projects::Create(db_, p, account->id);
        tx.commit();
    }
    // A redirect, so reloading the page that follows cannot submit the project again.
    WebReply::Redirect(res, QStringLiteral("/User/projects.aspx?added=%1").arg(id), 303);
}

void WebPages::projects(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QList<QStringList> rows;
    QString added;
    {
        Transaction tx(db_);
        Query q = db_.query("SELECT id, name, address, price, type, state FROM projects WHERE owner_id = ? "
                            "ORDER BY id DESC LIMIT ?");
        q.with(account->id, kRowsShown);
        while (q.next()) {
            const QString id = QString::number(q.integer(0));
            if (id == WebReply::Param(req, "added"))
                added = QStringLiteral("项目已提交（编号 %1，类型 %2），审核通过后即可获取号码。")
                            .arg(id, typeName(static_cast<int>(q.integer(4))));
            rows.append({id, q.text(1), PriceText(q.integer(3)), typeName(static_cast<int>(q.integer(4))),
                         stateName(static_cast<int>(q.integer(5))), q.text(2)});
        }
        tx.commit();
    }
    QString body = added.isEmpty() ? QString() : Html::Message(added, false);
    body += rows.isEmpty()
                ? Html::Message(QStringLiteral("还没有提交过项目。"), false)
                : Html::Table({QStringLiteral("编号"), QStringLiteral("项目名称"), QStringLiteral("单价（元）"),
                               QStringLiteral("类型"), QStringLiteral("状态"), QStringLiteral("注册页面地址")},
                              rows, 5);
    body += QStringLiteral("<p><a href=\"/User/Add_project.aspx\">添加项目</a></p>");
    WebReply::Html(res, accountPage(req, QStringLiteral("我的项目"), body, *account));
}

namespace {

QString passwordFormHtml(const QString& token, const QString& problem, int problemField) {
    const auto input = [&](const QString& label, const char* name, const char* autocomplete, int index) {
        return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" type=\"password\" "
                              "autocomplete=\"%3\" required%4>\n")
            .arg(QString::fromLatin1(name), Html::Escape(label), QString::fromLatin1(autocomplete),
                 problemField == index ? QStringLiteral(" aria-describedby=\"problem\" aria-invalid=\"true\"")
                                       : QString());
    };
    return (problem.isEmpty() ? QString() : Html::Message(problem, true, QStringLiteral("problem"))) +
           QStringLiteral("<form method=\"post\" action=\"/User/password.aspx\">\n") + hiddenToken(token) +
           input(QStringLiteral("当前密码"), "old", "current-password", 0) +
           input(QStringLiteral("新密码（6到64个字符，不能与用户名相同）"), "password", "new-password", 1) +
           input(QStringLiteral("确认新密码"), "password2", "new-password", 2) +
           QStringLiteral("<button type=\"submit\">修改密码</button>\n</form>\n"
                          "<p class=\"hint\">修改后，其他浏览器中的登录会退出；客户端请用新密码重新登录。</p>");
}

} // namespace

void WebPages::passwordForm(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString body = passwordFormHtml(WebSessions::FormToken(WebReply::SessionId(req)), QString(), -1);
    WebReply::Html(res, accountPage(req, QStringLiteral("修改密码"), body, *account));
}

void WebPages::passwordPost(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString password = BrowserGuard::BodyField(req, "password");
    QString problem;
    int problemField = -1;
    int status = 400;
    if (!formTokenValid(req)) {
        problem = QStringLiteral("表单已过期，请重新提交");
        status = kForbidden;
    } else if (problem = AccountRules::NewPasswordProblem(password, account->name); !problem.isEmpty()) {
        problemField = 1;
    } else if (password != BrowserGuard::BodyField(req, "password2")) {
        problem = QStringLiteral("两次输入的新密码不一致");
        problemField = 2;
    } else if (guard_.Hold(account->name, req, res)) {
        return;
    } else {
        // The current password goes through the sign-in guard like any other guess.
        const Checked checked = checkPassword(account->name, BrowserGuard::BodyField(req, "old"), req.remote_addr);
        if (checked.outcome == SignIn::Throttled) {
            problem = QStringLiteral("尝试过多，请稍后再试");
            status = 429;
        } else if (checked.outcome != SignIn::Ok) {
            problem = QStringLiteral("当前密码错误");
            problemField = 0;
        }
    }
    if (!problem.isEmpty()) {
        const QString token = WebSessions::FormToken(WebReply::SessionId(req));
        WebReply::Html(
            res, accountPage(req, QStringLiteral("修改密码"), passwordFormHtml(token, problem, problemField), *account),
            status);
        return;
    }
    const QString hash = HashPassword(password);
    {
        Transaction tx(db_);
        AccountRules::SetPasswordHash(db_, account->id, hash);
        WebSessions::EndOthers(db_, account->id, WebReply::SessionId(req));
        tx.commit();
    }
    WebReply::Redirect(res, QStringLiteral("/User/personal.aspx?changed=1"), 303);
}
