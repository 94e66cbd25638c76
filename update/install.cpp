#include "install.h"

#include "releaseledger.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kJournal = QStringLiteral("update.journal");
const QByteArray kJournalHead("kelo-install 1");

// The fault-injection hook of the tests: with KELO_INSTALL_STOP_AT=n the process ends at once at its n-th step (a
// journal write or a file move), as a power loss would end it there.
void step() {
    static const int stopAt = qEnvironmentVariableIntValue("KELO_INSTALL_STOP_AT");
    static int steps = 0;
    if (stopAt > 0 && ++steps == stopAt)
        ::_exit(86);
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

bool isRealDir(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A failure of the machine rather than of the package: the same release may well install once it is gone.
bool machineErrno(int error) {
    return error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS || error == ENOMEM || error == EMFILE ||
           error == ENFILE || error == EFBIG;
}

bool syncFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

QByteArray parentOf(const QByteArray& path) {
    return path.left(std::max<qsizetype>(path.lastIndexOf('/'), 0));
}

bool removeTree(const QByteArray& path) {
    return !exists(path) || QDir(QFile::decodeName(path)).removeRecursively();
}

} // namespace

TInstall::TInstall(const QString& folder)
    : folder(QFileInfo(folder).absoluteFilePath()), root(QFile::encodeName(this->folder)),
      stage(root + "/.update-stage"), backup(root + "/.update-backup") {}

TInstall::~TInstall() {
    if (lockFd >= 0)
        ::close(lockFd);
}

bool TInstall::Lock(int waitMs) {
    if (lockFd < 0)
        lockFd = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd < 0)
        return false;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool TInstall::IsOwnName(const QString& name) {
    static const QStringList own = {kJournal,
                                    QStringLiteral("update.lock"),
                                    QStringLiteral("update.alive"),
                                    QStringLiteral("update.log"),
                                    QStringLiteral("update.log.1"),
                                    QStringLiteral("update.releases"),
                                    QStringLiteral("update.release"),
                                    QStringLiteral("update.tasks"),
                                    QStringLiteral("update.zip"),
                                    QStringLiteral("uplog.txt")};
    return own.contains(name) || name.startsWith(kJournal) || name.startsWith(QLatin1String(".update-"));
}

QString TInstall::Fail(const QString& what) {
    if (machineErrno(errno))
        machineFault = true;
    return what + systemError();
}

bool TInstall::IsUserData(const QString& name) {
    return name == QLatin1String("client.cfg") || name.startsWith(QLatin1String("history.db")) ||
           name.endsWith(QLatin1String(".log")) || name.contains(QLatin1String(".log."));
}

QString TInstall::WriteJournal(const QString& phase) {
    step();
    QByteArray text =
        kJournalHead + "\nphase " + phase.toUtf8() + "\nrelease " + release.toUtf8().toPercentEncoding() + '\n';
    for (const Move& move : std::as_const(moves))
        text += "move " + QByteArray(move.hadOld ? "1 " : "0 ") + move.path.toPercentEncoding() + '\n';
    QSaveFile file(folder + u'/' + kJournal);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        // QSaveFile keeps no errno: a journal of a few hundred bytes that cannot be written is the disk's fault.
        machineFault = true;
        return QStringLiteral("cannot write the journal: ") + file.errorString();
    }
    if (!syncFolder(root))
        return Fail(QStringLiteral("cannot write the journal: "));
    return QString();
}

TInstall::Recovery TInstall::Recover() {
    Recovery recovery;
    QFile file(folder + u'/' + kJournal);
    if (!file.open(QIODevice::ReadOnly)) {
        RemoveWork();
        return recovery;
    }
    recovery.found = true;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    QByteArray phase;
    moves.clear();
    for (const QByteArray& line : lines) {
        if (line.startsWith("phase "))
            phase = line.mid(6);
        else if (line.startsWith("release "))
            release = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(8)));
        else if (line.startsWith("move ") && line.size() > 7)
            moves.append({QByteArray::fromPercentEncoding(line.mid(7)), line[5] == '1'});
    }
    recovery.release = release;
    if (lines.value(0) != kJournalHead || phase.isEmpty()) {
        recovery.error = QStringLiteral("the journal cannot be read; the folder is left as it is");
        return recovery;
    }
    if (phase == "committed") {
        recovery.committed = true;
        recovery.error = Commit();
        return recovery;
    }
    recovery.rolledBack = phase != "staging";
    if (phase == "undone")
        moves.clear(); // only the clean-up was left
    recovery.error = RollBack();
    return recovery;
}

QString TInstall::Stage(const QString& archivePath, const QString& releaseName, const PackageLimits& limits) {
    release = releaseName;
    moves.clear();
    kept.clear();
    machineFault = false;
    RemoveWork();
    if (QString error = WriteJournal(QStringLiteral("staging")); !error.isEmpty())
        return error;
    bool machine = false;
    QString error = StagePackage(archivePath, QFile::decodeName(stage), limits, &machine);
    machineFault = machineFault || machine;
    if (error.isEmpty()) {
        const QStringList names = QDir(QFile::decodeName(stage))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (IsOwnName(name))
                error = QStringLiteral("the package carries a file of the updater's own: ") + name;
        }
    }
    if (error.isEmpty())
        error = Plan(QByteArray());
    if (!error.isEmpty())
        RollBack();
    return error;
}

// Every staged name that does not merge into a folder of the same name becomes one move.
QString TInstall::Plan(const QByteArray& relative) {
    const QByteArray from = relative.isEmpty() ? stage : stage + '/' + relative;
    const QStringList names =
        QDir(QFile::decodeName(from))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QByteArray path = relative.isEmpty() ? QFile::encodeName(name) : relative + '/' + QFile::encodeName(name);
        const QByteArray target = root + '/' + path;
        // A folder merges into a folder; a link that stands where a folder goes is replaced, never followed.
        if (isRealDir(stage + '/' + path) && isRealDir(target)) {
            if (QString error = Plan(path); !error.isEmpty())
                return error;
            continue;
        }
        // The user's settings, history and logs stay the user's, whatever a package brings.
        if (relative.isEmpty() && IsUserData(name)) {
            kept.append(name);
            continue;
        }
        moves.append({path, exists(target)});
    }
    return QString();
}

QString TInstall::Swap() {
    if (::mkdir(backup.constData(), 0700) != 0 && errno != EEXIST)
        return Fail(QStringLiteral("cannot create the backup folder: "));
    QString error = WriteJournal(QStringLiteral("swapping"));
    QList<QByteArray> touched{root, backup};
    for (const Move& move : std::as_const(moves)) {
        if (!error.isEmpty())
            break;
        const QByteArray target = root + '/' + move.path;
        const QByteArray staged = stage + '/' + move.path;
        if (move.hadOld) {
            const QByteArray kept = backup + '/' + move.path;
            if (!QDir().mkpath(QFile::decodeName(parentOf(kept)))) {
                error = QStringLiteral("cannot create the backup folder of ") + QFile::decodeName(move.path);
                break;
            }
            touched.append(parentOf(kept));
            // A file over a file: the old one is kept by a second name and the new one renamed over it, so a
            // program stands at that name at every instant (the client's own file above all).
            if (!isRealDir(target) && !isRealDir(staged)) {
                step();
                if (::link(target.constData(), kept.constData()) == 0) {
                    step();
                    if (::rename(staged.constData(), target.constData()) != 0)
                        error = Fail(QStringLiteral("cannot move in ") + QFile::decodeName(move.path) +
                                     QStringLiteral(": "));
                    touched.append(parentOf(target));
                    continue;
                }
                if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != EOPNOTSUPP) {
                    error = Fail(QStringLiteral("cannot keep ") + QFile::decodeName(move.path) + QStringLiteral(": "));
                    break;
                }
                // A file system without hard links: two renames as for folders.
            }
            step();
            if (::rename(target.constData(), kept.constData()) != 0) {
                error = Fail(QStringLiteral("cannot replace ") + QFile::decodeName(move.path) + QStringLiteral(": "));
                break;
            }
        }
        step();
        if (::rename(staged.constData(), target.constData()) != 0)
            error = Fail(QStringLiteral("cannot move in ") + QFile::decodeName(move.path) + QStringLiteral(": "));
        touched.append(parentOf(target));
    }
    for (const QByteArray& path : std::as_const(touched)) {
        if (error.isEmpty() && !syncFolder(path))
            error = Fail(QStringLiteral("cannot write the folder: "));
    }
    if (!error.isEmpty()) {
        if (const QString undo = RollBack(); !undo.isEmpty())
            error += QStringLiteral("; ") + undo;
    }
    return error;
}

QString TInstall::MarkProving() {
    return WriteJournal(QStringLiteral("proving"));
}

QString TInstall::Commit() {
    if (QString error = WriteJournal(QStringLiteral("committed")); !error.isEmpty())
        return error;
    RemoveWork();
    step();
    if (!QFile::remove(folder + u'/' + kJournal) || !syncFolder(root))
        return QStringLiteral("cannot remove the journal: ") + systemError();
    moves.clear();
    return QString();
}

QString TInstall::RollBack() {
    if (QString error = Undo(); !error.isEmpty())
        return error; // the journal stays: the next start tries again
    if (!moves.isEmpty()) {
        // From here the stage may be half removed: undoing again would take the old files out.
        moves.clear();
        if (QString error = WriteJournal(QStringLiteral("undone")); !error.isEmpty())
            return error;
    }
    RemoveWork();
    step();
    if (QFile::exists(folder + u'/' + kJournal) && !QFile::remove(folder + u'/' + kJournal))
        return QStringLiteral("cannot remove the journal");
    syncFolder(root);
    return QString();
}

// Each move, last first: where the new file stands, the old one is renamed back over it (or, when one of the two
// is a folder, the new one goes back to the stage first); then an old one still in the backup comes back. What a
// move has not done yet is left alone, so undoing twice is undoing once. A kept second name of a file that was
// never replaced goes with the backup.
QString TInstall::Undo() {
    QString error;
    for (qsizetype i = moves.size() - 1; i >= 0; --i) {
        const Move& move = moves[i];
        const QByteArray target = root + '/' + move.path;
        const QByteArray staged = stage + '/' + move.path;
        const QByteArray kept = backup + '/' + move.path;
        if (!exists(staged) && exists(target)) {
            if (move.hadOld && exists(kept) && !isRealDir(kept) && !isRealDir(target)) {
                step();
                if (::rename(kept.constData(), target.constData()) != 0)
                    error = QStringLiteral("cannot put back ") + QFile::decodeName(move.path);
                continue;
            }
            step();
            if (!QDir().mkpath(QFile::decodeName(parentOf(staged))) ||
                ::rename(target.constData(), staged.constData()) != 0)
                error = QStringLiteral("cannot take out ") + QFile::decodeName(move.path);
        }
        if (move.hadOld && exists(kept) && !exists(target)) {
            step();
            if (::rename(kept.constData(), target.constData()) != 0)
                error = QStringLiteral("cannot put back ") + QFile::decodeName(move.path);
        }
    }
    return error;
}

bool TInstall::RecoverAtStart(const QString& folder) {
    TInstall install(folder);
    if (!QFile::exists(install.folder + u'/' + kJournal) || !install.Lock())
        return false;
    const Recovery recovery = install.Recover();
    ReleaseLedger::Record(install.folder, recovery.release,
                          recovery.committed ? ReleaseLedger::kInstalled : ReleaseLedger::kFailed);
    return recovery.rolledBack && recovery.error.isEmpty();
}

void TInstall::RecoverAtStartAndRestart(char* argv[]) {
    // Resolved now: once the install is undone, /proc/self/exe names the undone file in the stage, or nothing.
    char self[PATH_MAX + 1] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, PATH_MAX);
    if (length <= 0)
        return;
    const QByteArray program(self, length);
    if (!RecoverAtStart(QFile::decodeName(parentOf(program))))
        return;
    ::execv(program.constData(), argv);
    std::fprintf(stderr, "cannot start %s again after undoing an install: %s\n", program.constData(),
                 std::strerror(errno));
    ::_exit(127);
}

bool TInstall::Busy(const QString& folder) {
    // An updater holds the lock from its start until it has recorded the outcome.
    TInstall install(folder);
    return !install.Lock();
}

void TInstall::ProveStarted(const QString& folder) {
    const QString dir = QFileInfo(folder).absoluteFilePath();
    if (!QFile::exists(dir + u'/' + kJournal))
        return;
    QFile alive(dir + QStringLiteral("/update.alive"));
    alive.open(QIODevice::WriteOnly);
}

void TInstall::RemoveWork() {
    removeTree(stage);
    removeTree(backup);
    ::unlink((root + "/update.alive").constData());
}
