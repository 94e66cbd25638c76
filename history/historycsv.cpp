/*
 * Builds the history CSV bytes. The output is a header line, then one line of eleven fields per
 * row. Each field passes through field() for formula guarding and quoting, and the fields are
 * joined with commas and ended with CRLF. The whole text is encoded as UTF-8 and prefixed with the
 * byte-order mark.
 */
#include "historycsv.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>

namespace {

QString field(const QString& text) {
    // An SMS is anybody's text: one that starts like a formula is kept as text, not run by the spreadsheet.
    QString quoted = text;
    // Examples: "-5" becomes "'-5"; "a,b" becomes "\"a,b\""; a quote inside a field is doubled.
    // The apostrophe is added before the quoting check, so both can apply.
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        quoted.prepend(u'\'');
    if (!quoted.contains(u',') && !quoted.contains(u'"') && !quoted.contains(u'\n') && !quoted.contains(u'\r'))
        return quoted;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString HistoryTime(qint64 ms) {
    // A value of 0 or less means no time and gives an empty cell, such as the SMS time of a row
    // that has no SMS.
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QByteArray HistoryCsv(const QList<THistoryRow>& rows) {
    QString out =
        QCoreApplication::translate("History", "时间,账号,项目,号码,验证码,短信,短信时间,结果,发往,发送状态,来源") +
        QStringLiteral("\r\n");
    for (const THistoryRow& row : rows) {
        const QStringList fields{HistoryTime(row.startedMs),
                                 row.account,
                                 row.project,
                                 row.mobile,
                                 row.code,
                                 row.text,
                                 HistoryTime(row.smsMs),
                                 OutcomeText(row.outcome),
                                 row.recipient,
                                 row.sent ? SendStateText(row.sendState) : QString(),
                                 SourceText(row.source)};
        QStringList quoted;
        for (const QString& f : fields)
            quoted.append(field(f));
        out += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}
