/*
 * Keeps one token per account and base address in a file shared by several runs, behind an
 * exclusive flock. Lock opens the file or creates it owner-only and blocks until no other run
 * holds the lock. Token and Keep then read and rewrite the file through the descriptor that Lock
 * opened. Unlock, which the destructor also calls, releases the lock. With no open descriptor,
 * Token gives back an empty string and Keep does nothing.
 */
#include "sessionfile.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One line: account, base address and token, separated by tabs.
QByteArray lineOf(const QString& account, const QString& baseUrl) {
    // The trailing tab closes the key, so account "ab" never matches a line of account "a".
    return account.toUtf8() + '\t' + baseUrl.toUtf8() + '\t';
}

} // namespace

TSessionFile::TSessionFile(const QString& path) : path(path) {}

TSessionFile::~TSessionFile() {
    Unlock();
}

bool TSessionFile::Lock() {
    // A second Lock while the file is held does nothing, so the lock is never taken twice.
    if (fd >= 0)
        return true;
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    struct stat info {};
    // A file owned by another user, or a lock that cannot be had, leaves the session unused: the
    // descriptor is closed and fd set back to -1 so that Token and Keep do nothing.
    if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() || ::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        fd = -1;
        return false;
    }
    ::fchmod(fd, 0600);
    return true;
}

void TSessionFile::Unlock() {
    if (fd < 0)
        return;
    ::flock(fd, LOCK_UN);
    ::close(fd);
    fd = -1;
}

QString TSessionFile::Token(const QString& account, const QString& baseUrl) const {
    if (fd < 0)
        return QString();
    // Only the first 4096 bytes of the file are read.
    QByteArray content(4096, '\0');
    const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
    content.truncate(n > 0 ? n : 0);
    const QByteArray key = lineOf(account, baseUrl);
    for (const QByteArray& line : content.split('\n')) {
        if (line.startsWith(key))
            return QString::fromUtf8(line.mid(key.size()));
    }
    return QString();
}

void TSessionFile::Keep(const QString& account, const QString& baseUrl, const QString& token) {
    if (fd < 0)
        return;
    QByteArray content(4096, '\0');
    const ssize_t n = ::pread(fd, content.data(), content.size(), 0);
    content.truncate(n > 0 ? n : 0);
    const QByteArray key = lineOf(account, baseUrl);
    QByteArray kept;
    // Drops empty lines and the old line of this key, so each key has at most one line.
    for (const QByteArray& line : content.split('\n')) {
        if (!line.isEmpty() && !line.startsWith(key))
            kept += line + '\n';
    }
    if (!token.isEmpty())
        kept += key + token.toUtf8() + '\n';
    // The file is emptied and written again from offset 0 with the lines kept.
    if (::ftruncate(fd, 0) != 0)
        return;
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, kept.constData(), kept.size(), 0);
}
