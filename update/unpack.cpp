/*
 * Puts an archive in place through the same TInstall steps as an update: lock, recover, stage,
 * swap, commit. The first failing step returns its message.
 */
#include "unpack.h"

#include "install.h"

#include <QFileInfo>

QString UnpackZip(const QString& archivePath, const QString& folder) {
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("the folder does not exist: ") + folder;
    TInstall install(folder);
    // Waits up to 30 s for the folder's install lock.
    if (!install.Lock(30000))
        return QStringLiteral("another install runs in ") + folder;
    // An interrupted earlier install is finished or undone before anything new is staged.
    if (const TInstall::Recovery recovery = install.Recover(); !recovery.error.isEmpty())
        return recovery.error;
    // The release name is empty, so there is nothing for the ledger.
    if (QString error = install.Stage(archivePath, QString()); !error.isEmpty())
        return error;
    if (QString error = install.Swap(); !error.isEmpty())
        return error;
    return install.Commit();
}
