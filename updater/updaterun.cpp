#include "updaterun.h"

#include "processlist.h"
#include "textcodec.h"
#include "textsplit.h"
#include "unpack.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <unistd.h>

namespace {

// Started when "uplog.txt" is missing or names no plain program of this folder.
const QString kDefaultClient = QStringLiteral("kelo-client");

class UpdateLog {
public:
    explicit UpdateLog(const QString& folder) : file(folder + QStringLiteral("/update.log")) {
        file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    void Write(const QString& line) {
        file.write((QDateTime::currentDateTime().toString(Qt::ISODate) + u' ' + line + u'\n').toUtf8());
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
    const QString name = lines.value(0).trimmed();
    // Only a program of this folder may be named.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String("..")) {
        log.Write(QStringLiteral("uplog.txt names no program of this folder: the client is taken to be ") +
                  kDefaultClient);
        return kDefaultClient;
    }
    return name;
}

bool clientRuns(const QString& exePath) {
    const uint me = ::getuid();
    for (const ProcessEntry& p : RunningProcesses()) {
        if (p.uid == me && p.exePath == exePath)
            return true;
    }
    return false;
}

} // namespace

bool RunUpdate(const QString& folder, int waitMs) {
    const QString root = QFileInfo(folder).absoluteFilePath();
    UpdateLog log(root);
    const QString client = clientName(root, log);
    const QString clientPath = QFileInfo(root + u'/' + client).canonicalFilePath();
    log.Write(QStringLiteral("updating ") + root + QStringLiteral(", client ") + client);

    QDeadlineTimer deadline(waitMs);
    while (!clientPath.isEmpty() && clientRuns(clientPath) && !deadline.hasExpired())
        QThread::msleep(100);
    if (!clientPath.isEmpty() && clientRuns(clientPath))
        log.Write(QStringLiteral("the client still runs after %1 ms; updating anyway").arg(waitMs));

    bool installed = false;
    const QString package = root + QStringLiteral("/update.zip");
    if (!QFileInfo::exists(package)) {
        log.Write(QStringLiteral("no update.zip: nothing to install"));
    } else if (const QString error = UnpackZip(package, root); !error.isEmpty()) {
        log.Write(QStringLiteral("update.zip not installed, the client stays as it was: ") + error);
    } else {
        installed = true;
        QFile::remove(package);
        log.Write(QStringLiteral("update.zip installed"));
    }
    QFile::remove(root + QStringLiteral("/uplog.txt"));

    if (QProcess::startDetached(root + u'/' + client, {}, root))
        log.Write(QStringLiteral("started ") + client);
    else
        log.Write(QStringLiteral("cannot start ") + client);
    return installed;
}
