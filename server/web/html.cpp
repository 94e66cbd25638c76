#include "html.h"

#include <QDateTime>

namespace {

constexpr char kStyle[] = R"css(*, *::before, *::after { box-sizing: border-box; }
body { font: 16px/1.5 "Microsoft YaHei", "WenQuanYi Micro Hei", "Noto Sans CJK SC", sans-serif; margin: 0;
       color: #222; background: #f5f6f8; }
header { background: #2b5797; color: #fff; padding: 10px 16px; display: flex; flex-wrap: wrap; align-items: center;
         gap: 6px 16px; }
header a { color: #fff; text-decoration: none; padding: 4px 0; }
header a:hover, header a:focus { text-decoration: underline; }
header strong { margin-right: 16px; }
header form { display: inline; margin: 0; }
header button { display: inline; margin: 0; padding: 4px 0; border: 0; background: none; color: #fff; font: inherit; cursor: pointer; }
main { max-width: 860px; margin: 24px auto; background: #fff; padding: 24px 32px; border-radius: 4px; }
h1 { font-size: 1.5em; margin-top: 0; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; }
th, td { border-bottom: 1px solid #ddd; padding: 6px 8px; text-align: left; vertical-align: top; white-space: nowrap; }
th.wide, td.wide { white-space: normal; min-width: 12em; overflow-wrap: anywhere; }
th { background: #f0f2f5; }
label { display: block; margin: 12px 0 4px; }
input, select, textarea { display: block; padding: 6px 8px; width: 100%; max-width: 360px; font: inherit; }
button { display: block; margin-top: 16px; padding: 8px 24px; font: inherit; }
.ok { color: #1a7f37; } .error { color: #c62828; }
.hint { color: #555; font-size: 0.9em; margin: 4px 0 0; }
@media (max-width: 600px) {
  main { margin: 0; border-radius: 0; padding: 16px; }
  header { padding: 8px 16px; }
  .cards thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
  .cards table, .cards tbody, .cards tr, .cards td { display: block; }
  .cards tr { border-bottom: 1px solid #ddd; padding: 8px 0; }
  .cards td, .cards td.wide { border: 0; padding: 2px 0; white-space: normal; min-width: 0; overflow-wrap: anywhere; }
  .cards td::before { content: attr(data-label) "："; color: #555; }
}
)css";

} // namespace

namespace Html {

QString Escape(const QString& text) {
    return text.toHtmlEscaped();
}

QString Page(const QString& title, const QString& body, const QString& accountName, const QString& logoutToken) {
    QString menu = QStringLiteral("<strong>Kelo验证码平台</strong><a href=\"/info/info.html\">平台公告</a>");
    if (accountName.isEmpty()) {
        menu += QStringLiteral("<a href=\"/User/login.aspx\">登录</a><a href=\"/register.aspx\">注册</a>");
    } else {
        // Signing out changes state, so it is a form another site cannot post, never a link.
        menu +=
            QStringLiteral("<a href=\"/User/personal.aspx\">帐号管理</a><a href=\"/User/money.aspx\">在线充值</a>"
                           "<a href=\"/User/record.aspx\">资金记录</a><a href=\"/User/message.aspx\">短信记录</a>"
                           "<a href=\"/User/Add_project.aspx\">添加项目</a><a href=\"/User/projects.aspx\">我的项目</a>"
                           "<span>%1</span><form method=\"post\" action=\"/User/logout.aspx\">"
                           "<input type=\"hidden\" name=\"csrf\" value=\"%2\"><button type=\"submit\">退出</button>"
                           "</form>")
                .arg(Escape(accountName), Escape(logoutToken));
    }
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>%1 - Kelo验证码平台</title>\n<link rel=\"stylesheet\" href=\"%2\">\n</head>\n<body>\n"
                          "<header>%3</header>\n<main>\n<h1>%1</h1>\n%4\n</main>\n</body>\n</html>\n")
        .arg(Escape(title), QString::fromLatin1(kStyleSheetPath), menu, body);
}

QString Message(const QString& text, bool error, const QString& id) {
    const QString idAttribute = id.isEmpty() ? QString() : QStringLiteral(" id=\"%1\"").arg(Escape(id));
    if (error)
        return QStringLiteral("<p class=\"error\" role=\"alert\"%1>%2</p>").arg(idAttribute, Escape(text));
    return QStringLiteral("<p class=\"ok\" role=\"status\"%1>%2</p>").arg(idAttribute, Escape(text));
}

QString Table(const QStringList& header, const QList<QStringList>& rows, int wideColumn) {
    const auto wide = [wideColumn](qsizetype column) {
        return column == wideColumn ? QStringLiteral(" class=\"wide\"") : QString();
    };
    // A table of records with a long text becomes one card a row on a phone, each value under its label.
    const bool cards = wideColumn >= 0;
    QString out = QStringLiteral("<div class=\"scroll%1\">\n<table>\n<thead><tr>")
                      .arg(cards ? QStringLiteral(" cards") : QString());
    for (qsizetype i = 0; i < header.size(); ++i)
        out += QStringLiteral("<th%1>%2</th>").arg(wide(i), Escape(header.at(i)));
    out += QStringLiteral("</tr></thead>\n<tbody>\n");
    for (const QStringList& row : rows) {
        out += QStringLiteral("<tr>");
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QString label = cards ? QStringLiteral(" data-label=\"%1\"").arg(Escape(header.value(i))) : QString();
            out += QStringLiteral("<td%1%2>%3</td>").arg(wide(i), label, Escape(row.at(i)));
        }
        out += QStringLiteral("</tr>\n");
    }
    return out + QStringLiteral("</tbody>\n</table>\n</div>");
}

QString Time(qint64 msSinceEpoch) {
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray StyleSheet() {
    return QByteArray(kStyle);
}

} // namespace Html
