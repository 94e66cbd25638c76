// The project actions: favourites of the get-code page and the paged catalogue.
#include "actions.h"

#include "database.h"
#include "money.h"
#include "projects.h"

namespace {

constexpr int kMostIdsPerChange = 200;

// Record fields are split at grave accents and lines, so neither may appear inside one.
QString field(QString text) {
    for (QChar& c : text) {
        if (c == u'`' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// id`name`address`price`type`state`notes`recipients`end: the last field keeps an empty recipients field
// from being the line's end, where the client would not count it.
QString favouriteRecord(const Project& p) {
    return QStringList{QString::number(p.id), field(p.name),           field(p.address),
                       PriceText(p.price),    QString::number(p.type), QString::number(p.state),
                       field(p.notes),        field(p.recvNumbers),    QStringLiteral("end")}
        .join(u'`');
}

// id`name`address`price`type`state`favourite
QString catalogueRecord(const Project& p, bool favourite) {
    return QStringList{QString::number(p.id),
                       field(p.name),
                       field(p.address),
                       PriceText(p.price),
                       QString::number(p.type),
                       QString::number(p.state),
                       favourite ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u'`');
}

// Each id followed by ","; an empty list is written "@", which the client drops, so that "OK|@" still reads
// as a list (an empty second line would read as a failure).
QString idList(const QList<qint64>& ids) {
    if (ids.isEmpty())
        return QStringLiteral("@");
    QString out;
    for (qint64 id : ids)
        out += QString::number(id) + u',';
    return out;
}

} // namespace

QString Actions::getfavpro(const Call& call) {
    const std::optional<qint64> type = call.params.integer("type", 0, 1);
    if (!type)
        return QString::fromLatin1(Wire::kParameterError);
    const QString key = *type == 1 ? call.params.text("key").trimmed() : QString();
    QStringList lines;
    for (const Project& p : Projects::Favourites(db_, call.account.id)) {
        if (key.isEmpty() || p.name.contains(key, Qt::CaseInsensitive))
            lines.append(favouriteRecord(p));
    }
    lines.prepend(QString::number(lines.size()));
    return lines.join(u'\n');
}

QString Actions::getfavlist(const Call& call) {
    const QList<qint64> ids = Projects::FavouriteIds(db_, call.account.id);
    if (ids.isEmpty())
        return QStringLiteral("null");
    return QStringLiteral("OK|") + idList(ids);
}

QString Actions::setfav(const Call& call) {
    const std::optional<qint64> remove = call.params.integer("favtype", 0, 1);
    const std::optional<QStringList> ids = call.params.digitList("pid", kMostIdsPerChange);
    if (!remove || !ids)
        return QString::fromLatin1(Wire::kParameterError);
    for (const QString& id : *ids) {
        if (*remove)
            Projects::RemoveFavourite(db_, call.account.id, id.toLongLong());
        else
            Projects::AddFavourite(db_, call.account.id, id.toLongLong());
    }
    return QStringLiteral("OK|") + idList(Projects::FavouriteIds(db_, call.account.id));
}

QString Actions::getprolist(const Call& call) {
    const std::optional<qint64> pageSize = call.params.integer("pagesize", 1, 100);
    const std::optional<qint64> pageNo = call.params.integer("ipageno", 1, 1000000);
    const std::optional<qint64> type = call.params.integer("protype", 0, 3);
    const std::optional<qint64> favourites = call.params.integer("favtype", 0, 1);
    if (!pageSize || !pageNo || !type || !favourites)
        return QString::fromLatin1(Wire::kParameterError);

    CatalogueFilter filter;
    filter.type = static_cast<int>(*type) - 1;
    filter.key = call.params.text("keystr").trimmed();
    filter.favouritesOnly = *favourites == 1;
    filter.accountId = call.account.id;
    const QList<qint64> favouriteIds = Projects::FavouriteIds(db_, call.account.id);
    QStringList lines{QString::number(Projects::CatalogueCount(db_, filter))};
    for (const Project& p :
         Projects::CataloguePage(db_, filter, static_cast<int>(*pageSize), static_cast<int>(*pageNo)))
        lines.append(catalogueRecord(p, favouriteIds.contains(p.id)));
    return lines.join(u'\n');
}
