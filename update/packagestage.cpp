#include "packagestage.h"

#include "archivelibrary.h"

#include <QByteArrayList>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr la_int64_t kWriteBackChunk = 8 << 20;

struct ReaderDeleter {
    void operator()(archive* a) const { Archive().read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;

QString lastError(archive* a) {
    const char* text = Archive().error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

// Set by a failure of the machine (a full disk, a failing device, no memory, libarchive missing) during one
// staging: one install runs at a time in a process.
std::atomic<bool> machineFailed = false;

QString systemError() {
    const int error = errno;
    if (error == ENOSPC || error == EDQUOT || error == EIO || error == EROFS || error == ENOMEM || error == EMFILE ||
        error == ENFILE || error == EFBIG)
        machineFailed = true;
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nameOf(const QByteArray& name) {
    return QString::fromLocal8Bit(name);
}

// Normalises an entry name without touching the disk; empty when it leaves the root or is absolute (or is the
// root itself, which needs nothing done).
QByteArray normalName(const QByteArray& name, bool* inside) {
    *inside =
        !name.isEmpty() && !name.startsWith('/') && !name.startsWith('\\') && !(name.size() > 1 && name[1] == ':');
    QByteArrayList parts;
    QByteArray part;
    for (qsizetype i = 0; *inside && i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (parts.isEmpty())
                *inside = false;
            else
                parts.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            parts.append(part);
        }
        part.clear();
    }
    return *inside ? parts.join('/') : QByteArray();
}

QString openReader(const QString& archivePath, Reader& reader) {
    if (!Archive().error.isEmpty()) {
        machineFailed = true;
        return QStringLiteral("cannot unpack: ") + Archive().error;
    }
    reader.reset(Archive().read_new());
    // A package is a file: its central directory must be whole, or the archive is damaged.
    Archive().read_support_format_zip_seekable(reader.get());
    if (Archive().read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 20) != ARCHIVE_OK)
        return QStringLiteral("cannot open the archive: ") + lastError(reader.get());
    return QString();
}

// The next entry and its normal name, after checks that need no disk; false at the end or on error.
bool nextEntry(archive* reader, const PackageLimits& limits, archive_entry** entry, QByteArray* name, QString* error) {
    const int next = Archive().read_next_header(reader, entry);
    if (next == ARCHIVE_EOF)
        return false;
    if (next != ARCHIVE_OK) {
        *error = QStringLiteral("cannot read the archive: ") + lastError(reader);
        return false;
    }
    const QByteArray raw = Archive().entry_pathname(*entry);
    bool inside = false;
    *name = normalName(raw, &inside);
    const mode_t type = Archive().entry_filetype(*entry);
    if (!inside)
        *error = QStringLiteral("an entry would land outside the folder: ") + nameOf(raw);
    else if ((type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK) || Archive().entry_hardlink(*entry))
        *error = QStringLiteral("an entry is not a file, folder or link: ") + nameOf(raw);
    else if (name->count('/') >= limits.maxDepth)
        *error = QStringLiteral("an entry lies too deep: ") + nameOf(raw);
    else if (type == AE_IFREG && (!Archive().entry_size_is_set(*entry) || Archive().entry_size(*entry) < 0))
        *error = QStringLiteral("an entry has no size: ") + nameOf(raw);
    return error->isEmpty();
}

// Reads the list of entries only: their number and the size they declare, against the limits and the free space.
// Counts the regular files into *files.
QString survey(const QString& archivePath, const QString& stage, const PackageLimits& limits, qint64* files) {
    Reader reader;
    if (QString error = openReader(archivePath, reader); !error.isEmpty())
        return error;
    qint64 entries = 0;
    qint64 bytes = 0;
    archive_entry* entry = nullptr;
    QByteArray name;
    QString error;
    while (nextEntry(reader.get(), limits, &entry, &name, &error)) {
        if (++entries > limits.maxEntries)
            return QStringLiteral("the package holds more than %1 entries").arg(limits.maxEntries);
        if (Archive().entry_filetype(entry) == AE_IFREG) {
            bytes += Archive().entry_size(entry);
            ++*files;
        }
        if (bytes > limits.maxBytes)
            return QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxBytes);
    }
    if (!error.isEmpty())
        return error;
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(QFileInfo(stage).absolutePath()).constData(), &fs) != 0)
        return QStringLiteral("cannot learn the free space: ") + systemError();
    const qint64 free = static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize);
    if (free < bytes + limits.spareBytes) {
        machineFailed = true;
        return QStringLiteral("not enough free space: the package needs %1 bytes and %2 more to spare, %3 are free")
            .arg(bytes)
            .arg(limits.spareBytes)
            .arg(free);
    }
    return QString();
}

bool writeAll(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

bool syncPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Writes the entries below root, which it creates; nothing it writes is ever reached through a link.
class StageWriter {
public:
    explicit StageWriter(QByteArray root) : root(std::move(root)) {}

    QString Start() {
        if (::mkdir(root.constData(), 0700) != 0)
            return QStringLiteral("cannot create the staging folder: ") + systemError();
        folders.append(root);
        return QString();
    }

    QString Folder(const QByteArray& name, mode_t perm) {
        if (QString error = Parents(name); !error.isEmpty())
            return error;
        const QByteArray path = root + '/' + name;
        struct stat st {};
        if (::lstat(path.constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return QStringLiteral("an entry is there twice: ") + nameOf(name);
        } else if (::mkdir(path.constData(), 0700) != 0) {
            return QStringLiteral("cannot create ") + nameOf(name) + QStringLiteral(": ") + systemError();
        } else {
            folders.append(path);
        }
        // The owner keeps the right to change the folder: the install moves files in and out of it.
        if (::chmod(path.constData(), (perm & 0777) | 0700) != 0)
            return QStringLiteral("cannot set the permissions of ") + nameOf(name) + QStringLiteral(": ") +
                   systemError();
        return QString();
    }

    // A file below folders that Layout made: files can be written in any order, from any thread.
    QString File(archive* reader, archive_entry* entry, const QByteArray& name, const PackageLimits& limits) {
        const QByteArray path = root + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return QStringLiteral("cannot create ") + nameOf(name) + QStringLiteral(": ") + systemError();
        QString error = Content(fd, reader, entry, name, limits);
        const mode_t perm = Archive().entry_perm(entry) & 0777; // never set-user-id, set-group-id or sticky
        const timespec times[2] = {{0, UTIME_OMIT}, {Archive().entry_mtime(entry), 0}};
        if (error.isEmpty() && (::fchmod(fd, perm) != 0 || ::futimens(fd, times) != 0 || ::fsync(fd) != 0))
            error = QStringLiteral("cannot write ") + nameOf(name) + QStringLiteral(": ") + systemError();
        if (::close(fd) != 0 && error.isEmpty())
            error = QStringLiteral("cannot write ") + nameOf(name) + QStringLiteral(": ") + systemError();
        return error;
    }

    QString Link(const QByteArray& name, const QByteArray& target) {
        if (target.isEmpty() || target.contains('/') || target.contains('\\') || target == "." || target == "..")
            return QStringLiteral("a link must name a file beside it: ") + nameOf(name);
        if (QString error = Parents(name); !error.isEmpty())
            return error;
        if (::symlink(target.constData(), (root + '/' + name).constData()) != 0)
            return QStringLiteral("cannot create ") + nameOf(name) + QStringLiteral(": ") + systemError();
        links.append({name, target});
        return QString();
    }

    // The folders above a file, before any file is written.
    QString Layout(const QByteArray& name) { return Parents(name); }

    // The lane that failed first, or -1: the others stop at their next block, and its error is the one to tell.
    std::atomic<int> failedLane = -1;
    void Fail(int lane) {
        int none = -1;
        failedLane.compare_exchange_strong(none, lane);
    }

    // Every link leads to a file of the package, and every folder is durable.
    QString Finish() {
        for (const auto& [name, target] : std::as_const(links)) {
            const qsizetype slash = name.lastIndexOf('/');
            const QByteArray beside = root + '/' + (slash < 0 ? QByteArray() : name.left(slash + 1)) + target;
            struct stat st {};
            if (::lstat(beside.constData(), &st) != 0 || !S_ISREG(st.st_mode))
                return QStringLiteral("a link names no file of the package beside it: ") + nameOf(name);
        }
        for (const QByteArray& folder : std::as_const(folders)) {
            if (!syncPath(folder, O_DIRECTORY))
                return QStringLiteral("cannot write the staging folder: ") + systemError();
        }
        return QString();
    }

private:
    // The folders above name: created as needed, and each a real folder (never a link or a file).
    QString Parents(const QByteArray& name) {
        qsizetype slash = 0;
        while ((slash = name.indexOf('/', slash)) > 0) {
            const QByteArray path = root + '/' + name.left(slash);
            struct stat st {};
            if (::lstat(path.constData(), &st) == 0) {
                if (!S_ISDIR(st.st_mode))
                    return QStringLiteral("an entry lies below a file or link: ") + nameOf(name);
            } else if (::mkdir(path.constData(), 0755) != 0) {
                return QStringLiteral("cannot create a folder for ") + nameOf(name) + QStringLiteral(": ") +
                       systemError();
            } else {
                folders.append(path);
            }
            ++slash;
        }
        return QString();
    }

    // The entry's bytes, never beyond the size it declared nor the package's limit.
    QString Content(int fd, archive* reader, archive_entry* entry, const QByteArray& name,
                    const PackageLimits& limits) {
        const la_int64_t declared = Archive().entry_size(entry);
        la_int64_t end = 0;
        la_int64_t flushed = 0;
        for (;;) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int r = Archive().read_data_block(reader, &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r != ARCHIVE_OK)
                return QStringLiteral("cannot read ") + nameOf(name) + QStringLiteral(": ") + lastError(reader);
            if (failedLane >= 0)
                return QStringLiteral("stopped after another entry failed");
            if (offset < 0 || offset + static_cast<la_int64_t>(size) > declared)
                return QStringLiteral("an entry holds more than it declares: ") + nameOf(name);
            if ((written += static_cast<qint64>(size)) > limits.maxBytes)
                return QStringLiteral("the package unpacks to more than %1 bytes").arg(limits.maxBytes);
            if (!writeAll(fd, static_cast<const char*>(block), size, offset))
                return QStringLiteral("cannot write ") + nameOf(name) + QStringLiteral(": ") + systemError();
            end = std::max(end, offset + static_cast<la_int64_t>(size));
            // The disk writes what is done while the rest unpacks, so the final fsync waits for little.
            if (end - flushed >= kWriteBackChunk) {
                ::sync_file_range(fd, flushed, end - flushed, SYNC_FILE_RANGE_WRITE);
                flushed = end;
            }
        }
        if (end != declared)
            return QStringLiteral("an entry holds less than it declares: ") + nameOf(name);
        return QString();
    }

    const QByteArray root;
    QByteArrayList folders; // every folder created, to be synced
    QList<std::pair<QByteArray, QByteArray>> links;
    std::atomic<qint64> written = 0;
};

// Writes the files of one lane (every lanes-th file, from the lane-th on) with a reader of its own.
QString writeFiles(const QString& archivePath, StageWriter& writer, const PackageLimits& limits, int lane, int lanes) {
    Reader reader;
    QString error = openReader(archivePath, reader);
    archive_entry* entry = nullptr;
    QByteArray name;
    qint64 file = -1;
    while (error.isEmpty() && writer.failedLane < 0 && nextEntry(reader.get(), limits, &entry, &name, &error)) {
        if (!name.isEmpty() && Archive().entry_filetype(entry) == AE_IFREG && ++file % lanes == lane)
            error = writer.File(reader.get(), entry, name, limits);
    }
    if (!error.isEmpty())
        writer.Fail(lane);
    return error;
}

QString stageFiles(const QString& archivePath, const QString& stage, const PackageLimits& limits);

} // namespace

QString StagePackage(const QString& archivePath, const QString& stage, const PackageLimits& limits,
                     bool* machineFault) {
    machineFailed = false;
    QString error = stageFiles(archivePath, stage, limits);
    if (machineFault)
        *machineFault = !error.isEmpty() && machineFailed;
    return error;
}

namespace {

QString stageFiles(const QString& archivePath, const QString& stage, const PackageLimits& limits) {
    qint64 files = 0;
    if (QString error = survey(archivePath, stage, limits, &files); !error.isEmpty())
        return error;
    Reader reader;
    if (QString error = openReader(archivePath, reader); !error.isEmpty())
        return error;
    StageWriter writer(QFile::encodeName(stage));
    if (QString error = writer.Start(); !error.isEmpty())
        return error;
    // Folders and links first, in the archive's order (the headers only), so that every check of a name against
    // what lies above it is done before any file is written.
    archive_entry* entry = nullptr;
    QByteArray name;
    QString error;
    while (error.isEmpty() && nextEntry(reader.get(), limits, &entry, &name, &error)) {
        if (name.isEmpty())
            continue; // the root itself
        switch (Archive().entry_filetype(entry)) {
        case AE_IFDIR:
            error = writer.Folder(name, Archive().entry_perm(entry));
            break;
        case AE_IFLNK:
            error = writer.Link(name, QByteArray(Archive().entry_symlink(entry)));
            break;
        default:
            error = writer.Layout(name);
            break;
        }
    }
    reader.reset();
    if (!error.isEmpty())
        return error;
    // Inflating costs more than writing: the files are shared between two threads when the machine has the cores.
    const int lanes = files > 1 && std::thread::hardware_concurrency() > 1 ? 2 : 1;
    QString helperError;
    std::jthread helper; // joined however this ends
    if (lanes > 1)
        helper = std::jthread([&] {
            // Nothing may leave a thread of its own: it would end the program in the middle of an install.
            try {
                helperError = writeFiles(archivePath, writer, limits, 1, lanes);
            } catch (const std::bad_alloc&) {
                helperError = QStringLiteral("cannot unpack: out of memory");
                writer.Fail(1);
            } catch (const std::exception& e) {
                helperError = QStringLiteral("cannot unpack: ") + QString::fromLocal8Bit(e.what());
                writer.Fail(1);
            }
        });
    error = writeFiles(archivePath, writer, limits, 0, lanes);
    if (helper.joinable())
        helper.join();
    // The first failure is the one to tell, not the stop it caused in the other lane.
    if (writer.failedLane == 1)
        error = helperError;
    return error.isEmpty() ? writer.Finish() : error;
}

} // namespace
