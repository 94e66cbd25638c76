#include "linuxplatform.h"

#include "desktopnotices.h"
#include "fileversion.h"
#include "processlist.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QUrl>

#include <chrono>
#include <csignal>
#include <unistd.h>

int LinuxPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse); // an address in it can be copied
    switch (kind) {
    case 1:
        box.setIcon(QMessageBox::Information);
        break;
    case 2:
        box.setIcon(QMessageBox::Warning);
        break;
    case 3:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (kind == 4) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        return box.exec() == QMessageBox::Ok ? kIdOk : kIdCancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return 0;
}

bool LinuxPlatform::openUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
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

QList<ProcessEntry> LinuxPlatform::processes() {
    return RunningProcesses();
}

bool LinuxPlatform::terminateProcess(qint64 pid) {
    return ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

uint LinuxPlatform::currentUserId() {
    return ::getuid();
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
    return QSystemTrayIcon::isSystemTrayAvailable();
}

qint64 LinuxPlatform::wallClockMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

bool LinuxPlatform::desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) {
    return DesktopNotices::instance().show(title, text, std::move(clicked));
}
