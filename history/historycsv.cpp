#include "historycsv.h"

#include <QDateTime>
#include <QStringList>

namespace {

QString field(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') && !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

QString HistoryTime(qint64 ms) {
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QByteArray HistoryCsv(const QList<THistoryRow>& rows) {
    QString out = QStringLiteral("时间,账号,项目,号码,验证码,短信,短信时间,结果\r\n");
    for (const THistoryRow& row : rows) {
        const QStringList fields{HistoryTime(row.startedMs),
                                 row.account,
                                 row.project,
                                 row.mobile,
                                 row.code,
                                 row.text,
                                 HistoryTime(row.smsMs),
                                 OutcomeText(row.outcome)};
        QStringList quoted;
        for (const QString& f : fields)
            quoted.append(field(f));
        out += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}
