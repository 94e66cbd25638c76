/*
 * Lists processes by scanning the numeric folders of /proc. Each entry's owner comes from the
 * folder's stat and its program from the exe link.
 */
#include "processlist.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

QList<ProcessEntry> RunningProcesses() {
    QList<ProcessEntry> list;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool ok = false;
        const qint64 pid = name.toLongLong(&ok);
        // Entries such as "self" or "sys" are not numbers and are skipped.
        if (!ok)
            continue;
        const QByteArray dir = "/proc/" + name.toLatin1();
        struct stat st {};
        if (::stat(dir.constData(), &st) != 0)
            continue; // ended meanwhile
        ProcessEntry entry;
        entry.pid = pid;
        entry.uid = st.st_uid;
        // The link cannot be read for kernel threads or, without privileges, for other users'
        // processes, which leaves exePath empty.
        entry.exePath = QFile::symLinkTarget(QString::fromLatin1(dir + "/exe"));
        // The kernel appends " (deleted)" when the executable file has been removed or replaced.
        // The suffix is cut so the path compares with the file's name.
        entry.exePath.remove(QRegularExpression(QStringLiteral(" \\(deleted\\)$")));
        list.append(entry);
    }
    return list;
}
