// A client's start as far as an install concerns it: it puts right an install that was cut off, leaves the sign of
// life an updater waits for, and notes in started.txt which program file runs: its path and its size.
#include "install.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

int main(int, char* argv[]) {
    TInstall::RecoverAtStartAndRestart(argv);
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 2;
    struct stat st {};
    if (::stat("/proc/self/exe", &st) != 0)
        return 2;
    const QString folder = QFileInfo(QFile::decodeName(QByteArray(self, length))).absolutePath();
    TInstall::ProveStarted(folder);
    QFile started(folder + QStringLiteral("/started.txt"));
    if (!started.open(QIODevice::WriteOnly | QIODevice::Append))
        return 2;
    started.write(QByteArray(self, length) + ' ' + QByteArray::number(static_cast<qint64>(st.st_size)) + '\n');
    return 0;
}
