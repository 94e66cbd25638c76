/*
 * Decides whether the client runs as a portable copy or an installed one, and for an installed
 * copy derives owner-only XDG folders for settings and history. It also writes and reads a
 * per-user record of the folder of the client that ran last. CurrentClientFolders makes the
 * decision once per process. When a test has pointed AppDir elsewhere, it instead rebuilds the
 * answer from the test's flag on each call.
 */
#include "clientfolders.h"

#include "global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KELO_INSTALLED_MARKER
// Resolved against the client's folder with its trailing slash. For example, a client in
// /usr/lib/kelo/ looks under /usr/share/applications/. A build can define its own value first.
#define KELO_INSTALLED_MARKER "../../share/applications/org.kelo.Client.desktop"
#endif

namespace {

// Each missing folder of the path is made owner-only: a new ~/.config must not be readable by others either.
void makeOwnerOnly(const QString& path) {
    QString sofar;
    // sofar grows one component at a time from the root: /home/u/.config/kelo gives /home,
    // /home/u, /home/u/.config and /home/u/.config/kelo. Folders that already exist keep their
    // mode. The first failure other than EEXIST stops the walk, leaving the deeper folders unmade.
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        sofar += u'/' + part;
        const QByteArray native = QFile::encodeName(sofar);
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

// An absolute XDG value wins, otherwise home plus fallback is used, and when neither is absolute
// the result is empty. For example, value "" with home "/home/u" and fallback "/.config" gives
// "/home/u/.config/kelo/".
QString xdgFolder(const QString& value, const QString& home, const char* fallback) {
    if (!QDir::isAbsolutePath(value) && !QDir::isAbsolutePath(home))
        return QString();
    const QString base = QDir::isAbsolutePath(value) ? value : home + QLatin1String(fallback);
    return QDir::cleanPath(base + QStringLiteral("/kelo")) + u'/';
}

// A function-local static, file-local, so only SetPointedInstalled changes it and
// CurrentClientFolders reads it.
bool& pointedInstalled() {
    static bool installed = false;
    return installed;
}

} // namespace

QString InstalledMarker() {
    return QStringLiteral(KELO_INSTALLED_MARKER);
}

ClientFolders ChooseClientFolders(const QString& appDir, const QString& home, const QString& xdgConfig,
                                  const QString& xdgData) {
    ClientFolders folders;
    const QString dir = WithTrailingBackslash(appDir);
    // The marker covers root, for whom every folder is writable.
    folders.installed =
        ::access(QFile::encodeName(dir).constData(), W_OK) != 0 || QFileInfo::exists(dir + InstalledMarker());
    // Without an absolute home the executable's folder is used, even when the XDG values
    // themselves are absolute.
    if (!folders.installed || !QDir::isAbsolutePath(home)) {
        folders.config = dir;
        folders.data = dir;
        return folders;
    }
    // home is absolute here, so neither of these two can come back empty.
    folders.config = xdgFolder(xdgConfig, home, "/.config");
    folders.data = xdgFolder(xdgData, home, "/.local/share");
    makeOwnerOnly(folders.config);
    makeOwnerOnly(folders.data);
    return folders;
}

const ClientFolders& CurrentClientFolders() {
    // A pointed AppDir is read again on each call, so a test that calls SetAppDir or
    // SetPointedInstalled later sees the change. Callers share the one returned object, and a
    // later call overwrites it.
    if (AppDirPointed()) {
        static ClientFolders pointed;
        pointed = ClientFolders{pointedInstalled(), AppDir(), AppDir()};
        return pointed;
    }
    // Computed on the first call only, so later changes to the environment are not seen.
    static const ClientFolders running =
        ChooseClientFolders(AppDir(), qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_CONFIG_HOME"),
                            qEnvironmentVariable("XDG_DATA_HOME"));
    return running;
}

void SetPointedInstalled(bool installed) {
    pointedInstalled() = installed;
}

QString ClientRecordPath(const QString& home, const QString& xdgState) {
    // The same XDG rule as for the folders, so the result is empty when neither xdgState nor home
    // is absolute.
    const QString folder = xdgFolder(xdgState, home, "/.local/state");
    return folder.isEmpty() ? QString() : folder + QStringLiteral("client-folder");
}

bool RecordRunningClient(const QString& recordPath, const QString& appDir) {
    if (recordPath.isEmpty())
        return false;
    // QSaveFile writes a temporary file and replaces the record only on commit, so a reader never
    // sees a half-written line.
    makeOwnerOnly(QFileInfo(recordPath).absolutePath());
    QSaveFile file(recordPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // One line: the absolute path in the file system's encoding.
    file.write(QFile::encodeName(QDir(appDir).absolutePath()) + '\n');
    return file.commit();
}

QString RecordedClient(const QString& recordPath) {
    QFile file(recordPath);
    if (recordPath.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString();
    // Only a bounded first line is read, and trimming drops its newline and surrounding blanks
    // before "/" is ensured.
    const QString dir = WithTrailingBackslash(QFile::decodeName(file.readLine(4096).trimmed()));
    // A relative or blank record yields empty.
    if (!QDir::isAbsolutePath(dir))
        return QString();
    // Either the settings file or the program file in that folder is enough for it to count as a
    // client.
    const bool client =
        QFileInfo::exists(dir + QStringLiteral("client.cfg")) || QFileInfo::exists(dir + QStringLiteral("kelo-client"));
    return client ? dir : QString();
}
