// The signed-in account pages: balance and top-up, money log, received SMS, account, new project.
#include "webpages.h"

#include "database.h"
#include "html.h"
#include "httpserver.h"
#include "money.h"
#include "projects.h"
#include "websessions.h"

#include <QUrl>

namespace {

constexpr int kRowsShown = 100;
constexpr int kForbidden = 403;
const QList<qint64> kTopUps{1000, 5000, 10000};

QString hiddenToken(const QString& token) {
    return QStringLiteral("<input type=\"hidden\" name=\"csrf\" value=\"%1\">\n").arg(token);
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

QString textInput(const QString& label, const char* name, const QString& hint) {
    return QStringLiteral("<label for=\"%1\">%2</label><input id=\"%1\" name=\"%1\" placeholder=\"%3\">\n")
        .arg(QString::fromLatin1(name), Html::Escape(label), Html::Escape(hint));
}

QString addProjectForm(const QString& token, const QString& problem) {
    return (problem.isEmpty() ? QString() : Html::Message(problem, true)) +
           QStringLiteral("<form method=\"post\" action=\"/User/Add_project.aspx\">\n") + hiddenToken(token) +
           textInput(QStringLiteral("项目名称"), "name", QStringLiteral("例如：某某网")) +
           textInput(QStringLiteral("注册页面地址"), "address", QStringLiteral("http://www.example.com/register")) +
           textInput(QStringLiteral("单价（元）"), "price", QStringLiteral("0.5")) +
           QStringLiteral("<label for=\"type\">项目类型</label><select id=\"type\" name=\"type\">"
                          "<option value=\"0\">收短信</option><option value=\"1\">发短信</option>"
                          "<option value=\"2\">收发短信</option></select>\n") +
           textInput(QStringLiteral("接收号码（发短信项目，用逗号分隔）"), "recv",
                     QStringLiteral("10690001,10690002")) +
           textInput(QStringLiteral("项目说明"), "notes", QString()) +
           QStringLiteral("<button type=\"submit\">提交审核</button>\n</form>");
}

// Outside text put into a project must keep the wire records intact: no grave accents or line breaks.
QString oneLine(const QString& text, int most) {
    QString out = text.trimmed().left(most);
    for (QChar& c : out) {
        if (c == u'`' || c.unicode() < 32)
            c = u' ';
    }
    return out;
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
    return !session.isEmpty() && WebReply::Param(req, "csrf") == WebSessions::FormToken(session);
}

void WebPages::money(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    QString body = QStringLiteral("<p>当前余额：<strong>%1</strong> 元</p>\n").arg(MoneyText(account->balance));
    if (WebReply::Param(req, "done") == u"1")
        body += Html::Message(QStringLiteral("充值成功。"), false);
    body += QStringLiteral("<form method=\"post\" action=\"/User/money.aspx\">\n") +
            hiddenToken(WebSessions::FormToken(WebReply::SessionId(req))) +
            QStringLiteral("<label for=\"amount\">充值金额（演示充值，不会真实扣款）</label><select id=\"amount\" "
                           "name=\"amount\">");
    for (qint64 amount : kTopUps)
        body += QStringLiteral("<option value=\"%1\">%2 元</option>").arg(amount).arg(PriceText(amount));
    body += QStringLiteral("</select>\n<button type=\"submit\">立即充值</button>\n</form>");
    WebReply::Html(res, Html::Page(QStringLiteral("在线充值"), body, account->name));
}

void WebPages::moneyPost(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const qint64 amount = WebReply::Param(req, "amount").toLongLong();
    if (!formTokenValid(req) || !kTopUps.contains(amount)) {
        WebReply::Html(res,
                       Html::Page(QStringLiteral("在线充值"), Html::Message(QStringLiteral("充值请求无效。"), true),
                                  account->name),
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
                                                      rows);
    WebReply::Html(res, Html::Page(QStringLiteral("资金记录"), body, account->name));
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
                                           rows);
    WebReply::Html(res, Html::Page(QStringLiteral("短信记录"), body, account->name));
}

void WebPages::personal(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString body = Html::Table({QStringLiteral("项目"), QStringLiteral("内容")},
                                     {{QStringLiteral("用户名"), account->name},
                                      {QStringLiteral("余额"), MoneyText(account->balance) + QStringLiteral(" 元")},
                                      {QStringLiteral("积分"), QString::number(account->points)},
                                      {QStringLiteral("最多可同时获取号码数"), QString::number(account->maxNumbers)},
                                      {QStringLiteral("状态"), QStringLiteral("正常")}});
    WebReply::Html(res, Html::Page(QStringLiteral("帐号管理"), body, account->name));
}

void WebPages::addProject(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString body = addProjectForm(WebSessions::FormToken(WebReply::SessionId(req)), QString());
    WebReply::Html(res, Html::Page(QStringLiteral("添加项目"), body, account->name));
}

void WebPages::addProjectPost(const HttpRequest& req, HttpResponse& res) {
    const std::optional<Account> account = signedIn(req, res);
    if (!account)
        return;
    const QString token = WebSessions::FormToken(WebReply::SessionId(req));
    Project p;
    p.name = oneLine(WebReply::Param(req, "name"), 40);
    p.address = oneLine(WebReply::Param(req, "address"), 200);
    p.price = ParseMoney(WebReply::Param(req, "price").trimmed());
    p.type = static_cast<int>(WebReply::Param(req, "type").toLongLong());
    p.state = 0;
    p.notes = oneLine(WebReply::Param(req, "notes"), 200);
    p.recvNumbers = oneLine(WebReply::Param(req, "recv"), 200).remove(u' ');
    QString problem;
    if (!formTokenValid(req))
        problem = QStringLiteral("表单已过期，请重新提交");
    else if (p.name.isEmpty() || p.address.isEmpty())
        problem = QStringLiteral("请填写项目名称和注册页面地址");
    else if (p.price < 0 || p.price > 100000)
        problem = QStringLiteral("单价须为0到1000元之间、最多两位小数的数字");
    else if (p.type < 0 || p.type > 2)
        problem = QStringLiteral("请选择项目类型");
    if (!problem.isEmpty()) {
        WebReply::Html(res, Html::Page(QStringLiteral("添加项目"), addProjectForm(token, problem), account->name), 400);
        return;
    }
    qint64 id = 0;
    {
        Transaction tx(db_);
        id = Projects::Create(db_, p, account->id);
        tx.commit();
    }
    const QString body = Html::Message(
        QStringLiteral("项目已提交（编号 %1，类型 %2），审核通过后即可获取号码。").arg(id).arg(typeName(p.type)),
        false);
    WebReply::Html(res, Html::Page(QStringLiteral("添加项目"), body, account->name));
}
