#include "linuxplatform.h"

#include "fileversion.h"
#include "processlist.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <chrono>
#include <csignal>
#include <unistd.h>

int LinuxPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    // No desktop to show it on: the text goes to the log, and a question is declined.
    qWarning("%s: %s", qUtf8Printable(caption), qUtf8Printable(text));
    return IsQuestion(kind) ? kIdCancel : 0;
}

void LinuxPlatform::openUrl(const QString&, std::function<void()> failed) {
    failed();
}

bool LinuxPlatform::startProgram(const QString& path, const QStringList& args, bool showWindow) {
    // A program without a window here is one without a terminal: its output goes nowhere.
    QProcess process;
    process.setProgram(path);
    process.setArguments(args);
    process.setWorkingDirectory(QFileInfo(path).absolutePath());
    if (!showWindow) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    return process.startDetached();
}

bool LinuxPlatform::fileVersion(const QString& path, quint16 version[4]) {
    return ReadFileVersionRecord(path, version);
}

QString LinuxPlatform::desktopFolder() {
    // XDG_DESKTOP_DIR from user-dirs.dirs when set, else ~/Desktop; a folder that is not there counts as none.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty() || folder == QDir::homePath())
        folder = QDir::homePath() + QStringLiteral("/Desktop");
    return QFileInfo(folder).isDir() ? folder : QString();
}

qint64 LinuxPlatform::tickMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool LinuxPlatform::trayAvailable() {
    return false;
}

qint64 LinuxPlatform::wallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

bool LinuxPlatform::desktopNotice(const QString&, const QString&, std::function<void()>) {
    return false;
}

bool LinuxPlatform::readSecret(const QString&, QString&) {
    return false;
}

bool LinuxPlatform::writeSecret(const QString&, const QString&) {
    return false;
}
