#pragma once

#include <QString>

#include <optional>

class Database;

// A published client version: its packages lie in <packages>/<version>/ with a .minisig beside each.
struct Release {
    QString version;
    QString player;  // file name of the player package
    QString updater; // file name of the updater package, or empty
};

namespace Releases {

// Expect the caller to hold a Transaction.
void Record(Database& db, const Release& release, qint64 now);
std::optional<Release> Latest(Database& db);

// The version check's answer: when the latest release is newer than clientVersion, the player package's address,
// "`", the updater package's address or "none", "`" and the release's version (which the client holds against
// the version its signature names); otherwise (also for an unreadable version) empty.
// base is "http://host:port/".
QString UpdateAnswer(const std::optional<Release>& latest, const QString& clientVersion, const QString& base);
// The path of a package under the download mount point, its parts percent-encoded.
QString PackagePath(const QString& version, const QString& fileName);

} // namespace Releases
