/*
 * Publishes a release: each package file is copied into a folder named after the version, a
 * minisign signature is written beside it, and the release is recorded in the database only after
 * every file is written. PackageProblem checks a package path beforehand without writing anything.
 */
#include "publisher.h"

#include "database.h"
#include "releases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

void writeFile(const QString& path, const QByteArray& content) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file of the same name intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw PublishError("cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

// Returns the file name under which the package is served.
QString publishPackage(const QString& folder, const QString& source, const QString& role, const PublishJob& job,
                       qint64 now) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw PublishError("cannot read " + source.toStdString() + ": " + in.errorString().toStdString());
    const QByteArray content = in.readAll();
    const QString name = QFileInfo(source).fileName();
    const QString target = folder + u'/' + name;
    writeFile(target, content);
    // now is in milliseconds and the trusted comment takes seconds. The signature covers the same
    // bytes in memory that were just written, with their exact size.
    writeFile(target + QStringLiteral(".minisig"),
              job.key.Sign(content, ReleaseComment(now / 1000, name, role, job.version, content.size())));
    return name;
}

} // namespace

QString PackageProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return QStringLiteral("cannot read the package ") + path;
    for (QChar c : info.fileName()) {
        // Rejects any character below the space and the backquote in the file name, which is the
        // name the package is served and signed under.
        if (c.unicode() < 32 || c == u'`')
            return QStringLiteral("the package name contains a control character or a backquote: ") + path;
    }
    return QString();
}

void PublishRelease(Database& db, const PublishJob& job, qint64 now) {
    const QString folder = QDir(job.packagesDir).filePath(job.version);
    if (!QDir().mkpath(folder))
        throw PublishError("cannot create the folder " + folder.toStdString());
    Release release;
    release.version = job.version;
    release.player = publishPackage(folder, job.playerPath, QStringLiteral("player"), job, now);
    if (!job.updaterPath.isEmpty())
        release.updater = publishPackage(folder, job.updaterPath, QStringLiteral("updater"), job, now);
    // The transaction opens only after all files are written, so a PublishError leaves no release
    // record, though files already copied stay on disk.
    Transaction tx(db);
    Releases::Record(db, release, now);
    tx.commit();
}
