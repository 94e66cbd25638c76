#include "proanswers.h"

#include "textsplit.h"
#include "wirenumbers.h"

#include <cmath>

std::optional<QString> FavListOf(const QString& answer) {
    const QStringList lines = SeparatorSplit(answer, u'|');
    if (lines.size() < 2 || lines[0] != QLatin1String("OK"))
        return std::nullopt;
    return u',' + QString(lines[1]).remove(u'@');
}

bool IsFavourite(const QString& favList, const QString& id) {
    return favList.contains(u',' + id + u',');
}

TProPage ReadProPage(const QString& answer) {
    TProPage page;
    const QStringList lines = LineSplit(answer);
    if (lines.isEmpty())
        return page;
    const int total = WireInteger(lines[0]);
    if (total <= 0)
        return page;
    page.total = total;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = SeparatorSplit(lines[i], u'`');
        if (fields.size() >= 6)
            page.records.append(std::move(fields));
    }
    return page;
}

QString PriceText(const QString& field) {
    const double value = WireDecimal(field.trimmed());
    if (!(value > 0))
        return field;
    const double cents = std::nearbyint(value * 100); // a half to the even neighbour
    return QString::number(cents * 0.01, 'g', 15);
}
