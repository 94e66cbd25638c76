#include "html.h"

#include <QDateTime>

namespace {

constexpr char kStyle[] = R"css(
body { font-family: "Microsoft YaHei", "WenQuanYi Micro Hei", sans-serif; margin: 0; color: #222; background: #f5f6f8; }
header { background: #2b5797; color: #fff; padding: 12px 24px; }
header a { color: #fff; margin-right: 16px; text-decoration: none; }
header strong { margin-right: 32px; }
main { max-width: 860px; margin: 24px auto; background: #fff; padding: 24px 32px; border-radius: 4px; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ddd; padding: 6px 8px; text-align: left; }
th { background: #f0f2f5; }
label { display: block; margin: 10px 0 4px; }
input, select, textarea { padding: 6px; width: 320px; }
button { margin-top: 14px; padding: 6px 20px; }
.ok { color: #1a7f37; } .error { color: #c62828; }
)css";

} // namespace

namespace Html {

QString Escape(const QString& text) {
    return text.toHtmlEscaped();
}

QString Page(const QString& title, const QString& body, const QString& accountName) {
    QString menu = QStringLiteral("<strong>Kelo验证码平台</strong><a href=\"/info/info.html\">平台公告</a>");
    if (accountName.isEmpty()) {
        menu += QStringLiteral("<a href=\"/User/login.aspx\">登录</a><a href=\"/register.aspx\">注册</a>");
    } else {
        menu += QStringLiteral("<a href=\"/User/personal.aspx\">帐号管理</a><a href=\"/User/money.aspx\">在线充值</a>"
                               "<a href=\"/User/record.aspx\">资金记录</a><a href=\"/User/message.aspx\">短信记录</a>"
                               "<a href=\"/User/Add_project.aspx\">添加项目</a><a href=\"/User/logout.aspx\">退出</a>"
                               "<span>%1</span>")
                    .arg(Escape(accountName));
    }
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>%1 - Kelo验证码平台</title>\n<style>%2</style>\n</head>\n<body>\n"
                          "<header>%3</header>\n<main>\n<h1>%1</h1>\n%4\n</main>\n</body>\n</html>\n")
        .arg(Escape(title), QString::fromUtf8(kStyle), menu, body);
}

QString Message(const QString& text, bool error) {
    return QStringLiteral("<p class=\"%1\">%2</p>").arg(QString::fromLatin1(error ? "error" : "ok"), Escape(text));
}

QString Table(const QStringList& header, const QList<QStringList>& rows) {
    QString out = QStringLiteral("<table>\n<tr>");
    for (const QString& cell : header)
        out += QStringLiteral("<th>%1</th>").arg(Escape(cell));
    out += QStringLiteral("</tr>\n");
    for (const QStringList& row : rows) {
        out += QStringLiteral("<tr>");
        for (const QString& cell : row)
            out += QStringLiteral("<td>%1</td>").arg(Escape(cell));
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</table>");
}

QString Time(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace Html
