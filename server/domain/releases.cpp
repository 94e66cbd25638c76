/*
 * Stores published releases and builds the update answer from the newest one. Latest scans every
 * row and keeps the highest version by CompareVersions. UpdateAnswer joins the percent-encoded
 * package addresses and the version with backticks.
 */
#include "releases.h"

#include "database.h"
#include "global.h"
#include "versions.h"

#include <QStringList>

namespace Releases {

void Record(Database& db, const Release& release, qint64 now) {
    Query q = db.query("INSERT INTO releases(version, player, updater, published_at) VALUES(?, ?, ?, ?)");
    q.with(release.version, release.player);
    // An empty updater is stored as NULL, and Latest reads it back as empty through COALESCE.
    if (release.updater.isEmpty())
        q.bindNull(3);
    else
        q.bind(3, release.updater);
    q.bind(4, now);
    q.run();
}

std::optional<Release> Latest(Database& db) {
    std::optional<Release> latest;
    Query q = db.query("SELECT version, player, COALESCE(updater, '') FROM releases ORDER BY id");
    while (q.next()) {
        Release r{q.text(0), q.text(1), q.text(2)};
        // The >= lets a later row with an equal version replace an earlier one, so the last
        // recorded duplicate wins.
        if (!latest || CompareVersions(r.version, latest->version) >= 0)
            latest = r;
    }
    return latest;
}

QString PackagePath(const QString& version, const QString& fileName) {
    return QStringLiteral("download/") + UrlEncodeText(version.toUtf8(), false) + u'/' +
           UrlEncodeText(fileName.toUtf8(), false);
}

QString UpdateAnswer(const std::optional<Release>& latest, const QString& clientVersion, const QString& base) {
    // A latest version that is equal to or older than the client's gives an empty answer, as does
    // an unreadable client version.
    if (!latest || !IsVersion(clientVersion) || CompareVersions(latest->version, clientVersion) <= 0)
        return QString();
    const QString updater =
        latest->updater.isEmpty() ? QStringLiteral("none") : base + PackagePath(latest->version, latest->updater);
    return base + PackagePath(latest->version, latest->player) + u'`' + updater + u'`' + latest->version;
}

} // namespace Releases
