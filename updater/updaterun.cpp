/*
 * Installs the update.zip left by the client. It takes the folder's install lock and recovers any
 * interrupted install, recording its outcome. It waits for the client to end, then stages and
 * swaps the package, starts the new client and commits only after update.alive appears. On any
 * failure it rolls back, removes the package and update.release, records the release as failed
 * unless the machine was at fault, and starts the client again. Every step is written to
 * update.log.
 */
#include "updaterun.h"

#include "install.h"
#include "processlist.h"
#include "releaseledger.h"
#include "textcodec.h"
#include "textsplit.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Started when "uplog.txt" is missing or names no plain program of this folder.
const QString kDefaultClient = QStringLiteral("kelo-client");
// Past this size, opening the log moves it to update.log.1, replacing the older copy.
constexpr qint64 kLogLimit = 1024 * 1024;

class UpdateLog {
public:
    explicit UpdateLog(const QString& folder) : file(folder + QStringLiteral("/update.log")) {
        if (file.size() > kLogLimit) {
            QFile::remove(file.fileName() + QStringLiteral(".1"));
            QFile::rename(file.fileName(), file.fileName() + QStringLiteral(".1"));
        }
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    void Write(const QString& line) {
        file.write((QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8());
        // Flushes each line so the log survives a killed updater.
        file.flush();
    }

private:
    QFile file;
};

QString clientName(const QString& folder, UpdateLog& log) {
    QFile uplog(folder + QStringLiteral("/uplog.txt"));
    if (!uplog.open(QIODevice::ReadOnly)) {
        log.Write(QStringLiteral("no uplog.txt: the client is taken to be ") + kDefaultClient);
        return kDefaultClient;
    }
    const QStringList lines = LineSplit(FromAnsi(uplog.read(4096)));
    // Only the first line of at most 4096 bytes names the client.
    const QString name = lines.value(0).trimmed();
    // Only a program of this folder may be named.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) {
        log.Write(QStringLiteral("uplog.txt names no program of this folder: the client is taken to be ") +
                  kDefaultClient);
        return kDefaultClient;
    }
    return name;
}

// The release the client handed over, as it named it.
QString releaseName(const QString& folder) {
    QFile file(folder + QStringLiteral("/update.release"));
    // Gives empty when the file is missing, and Record skips an empty release.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(256)).trimmed() : QString();
}

bool clientRuns(const QString& exePath) {
    const uint me = ::getuid();
    for (const ProcessEntry& p : RunningProcesses()) {
        // Only processes of the same user with the same canonical executable path count.
        if (p.uid == me && p.exePath == exePath)
            return true;
    }
    return false;
}

// The program to start is a plain executable file of the folder itself, never a link that leads elsewhere.
bool isOwnProgram(const QString& path) {
    struct stat st {};
    // lstat does not follow links, so a link fails S_ISREG. The owner execute bit is needed too.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR);
}

qint64 startClient(const QString& root, const QString& client, UpdateLog& log) {
    const QString path = root + u'/' + client;
    qint64 pid = 0;
    if (!isOwnProgram(path))
        log.Write(client + QStringLiteral(" is not a program file of the folder: not started"));
    else if (QProcess::startDetached(path, {}, root, &pid))
        log.Write(QStringLiteral("started ") + client);
    else
        log.Write(QStringLiteral("cannot start ") + client);
    // Stays 0 when nothing was started, which provesItStarts treats as failure.
    return pid;
}

// The new client proves it starts: its sign of life comes before it ends and before the time is up.
bool provesItStarts(const QString& root, const QString& client, int proofMs, UpdateLog& log) {
    const QString alive = root + QStringLiteral("/update.alive");
    // Removes any old update.alive so it cannot count as proof.
    QFile::remove(alive);
    const qint64 pid = startClient(root, client, log);
    if (pid <= 0)
        return false;
    const QDeadlineTimer deadline(proofMs);
    for (;;) {
        if (QFile::exists(alive))
            return true;
        // Signal 0 only tests the pid. ESRCH means the process is gone.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            // The client may write update.alive and end between the two checks.
            if (QFile::exists(alive))
                return true;
            log.Write(QStringLiteral("the new client ended before it showed its window"));
            return false;
        }
        if (deadline.hasExpired()) {
            log.Write(QStringLiteral("the new client showed no window within %1 ms: it is ended").arg(proofMs));
            ::kill(static_cast<pid_t>(pid), SIGKILL);
            return false;
        }
        // Polls every 50 ms until the deadline.
        QThread::msleep(50);
    }
}

void LogLeftOut(const TInstall& install, UpdateLog& log) {
    for (const QString& name : install.LeftOut())
        log.Write(QStringLiteral("the package carries the user's file ") + name + QStringLiteral(": left as it is"));
}

} // namespace

bool RunUpdate(const QString& folder, int waitMs, int proofMs) {
    const QString root = QFileInfo(folder).absoluteFilePath();
    UpdateLog log(root);
    const QString client = clientName(root, log);
    // Empty when the client file does not exist; then there is no wait for it.
    const QString clientPath = QFileInfo(root + u'/' + client).canonicalFilePath();
    log.Write(QStringLiteral("updating ") + root + QStringLiteral(", client ") + client);

    TInstall install(root);
    if (!install.Lock(waitMs)) {
        log.Write(QStringLiteral("another install runs in this folder; it starts the client"));
        // Returns without starting the client, leaving that to the lock's holder.
        return false;
    }
    const TInstall::Recovery recovery = install.Recover();
    if (recovery.found) {
        log.Write(recovery.error.isEmpty()
                      ? (recovery.committed ? QStringLiteral("an interrupted install was finished: ")
                                            : QStringLiteral("an interrupted install was undone: ")) +
                            recovery.release
                      : QStringLiteral("an interrupted install could not be undone: ") + recovery.error);
        // A recovered release is recorded as installed only when its install had committed.
        ReleaseLedger::Record(root, recovery.release,
                              recovery.committed ? ReleaseLedger::kInstalled : ReleaseLedger::kFailed);
    }

    QDeadlineTimer deadline(waitMs);
    // Polls every 100 ms for up to waitMs.
    while (!clientPath.isEmpty() && clientRuns(clientPath) && !deadline.hasExpired())
        QThread::msleep(100);
    if (!clientPath.isEmpty() && clientRuns(clientPath))
        log.Write(QStringLiteral("the client still runs after %1 ms; updating anyway").arg(waitMs));

    const QString package = root + QStringLiteral("/update.zip");
    const QString release = releaseName(root);
    // Removed once the name is read, so a later run without a new hand-over falls back to
    // kDefaultClient.
    QFile::remove(root + QStringLiteral("/uplog.txt"));
    if (!QFileInfo::exists(package)) {
        log.Write(QStringLiteral("no update.zip: nothing to install"));
        startClient(root, client, log);
        return false;
    }
    QString error;
    // When recovery failed, nothing is staged and the failure path below runs.
    if (!recovery.error.isEmpty())
        error = recovery.error;
    else if (error = install.Stage(package, release); !error.isEmpty()) {
    } else if (error = install.Swap(); !error.isEmpty()) {
    } else if (!isOwnProgram(root + u'/' + client)) {
        error = client + QStringLiteral(" would not be a program file of the folder");
        install.RollBack();
    } else if (error = install.MarkProving(); !error.isEmpty()) {
        install.RollBack();
    } else if (!provesItStarts(root, client, proofMs, log)) {
        error = QStringLiteral("the new client did not start");
        if (const QString undo = install.RollBack(); !undo.isEmpty())
            error += QStringLiteral("; ") + undo;
    } else if (error = install.Commit(); !error.isEmpty()) {
        // The new client runs: the install that cannot be closed is undone at the next start, not under it.
        log.Write(QStringLiteral("the install could not be finished; the next start puts the old version back: ") +
                  error);
        // update.release and the ledger are left alone, and the client is not started again
        // because the new one runs.
        QFile::remove(package);
        return false;
    } else {
        QFile::remove(package);
        QFile::remove(root + QStringLiteral("/update.release"));
        // Recorded as installed, so the client does not fetch this release again while it is
        // offered.
        ReleaseLedger::Record(root, release, ReleaseLedger::kInstalled);
        LogLeftOut(install, log);
        log.Write(QStringLiteral("update.zip installed"));
        return true;
    }
    log.Write(QStringLiteral("update.zip not installed, the client stays as it was: ") + error);
    // A package is installed from a fresh download or not at all.
    QFile::remove(package);
    QFile::remove(root + QStringLiteral("/update.release"));
    // No ledger line, so the same release can be tried again.
    if (install.MachineFault())
        log.Write(QStringLiteral("the machine failed, not the release: it is tried again once the cause is gone"));
    else
        ReleaseLedger::Record(root, release, ReleaseLedger::kFailed);
    // Starts the client left in place, the old one after a rollback.
    startClient(root, client, log);
    return false;
}
