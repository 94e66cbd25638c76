#include "unpack.h"

#include "archivelibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/stat.h>

namespace {

struct ReaderDeleter {
    void operator()(archive* a) const { Archive().read_free(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { Archive().write_free(a); }
};

// Normalises an entry name without touching the disk; false when it leaves the root or is absolute.
bool staysInside(const QByteArray& name, QByteArray* normal = nullptr) {
    if (name.isEmpty() || name.startsWith('/') || name.startsWith('\\') || (name.size() > 1 && name[1] == ':'))
        return false;
    QList<QByteArray> parts;
    QByteArray part;
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const char c = i < name.size() ? name[i] : '/';
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part == "..") {
            if (parts.isEmpty())
                return false;
            parts.removeLast();
        } else if (!part.isEmpty() && part != ".") {
            parts.append(part);
        }
        part.clear();
    }
    if (normal)
        *normal = parts.join('/');
    return true;
}

// A link's target is read from the folder that holds the link.
bool linkStaysInside(const QByteArray& entryName, const QByteArray& target) {
    if (target.startsWith('/'))
        return false;
    const qsizetype slash = entryName.lastIndexOf('/');
    const QByteArray dir = slash < 0 ? QByteArray() : entryName.left(slash + 1);
    return staysInside(dir + target);
}

QString lastError(archive* a) {
    const char* text = Archive().error_string(a);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

QString extractAll(const QString& archivePath, const QByteArray& staging) {
    std::unique_ptr<archive, ReaderDeleter> reader(Archive().read_new());
    std::unique_ptr<archive, WriterDeleter> writer(Archive().write_disk_new());
    // A package is a file: its central directory must be whole, or the archive is damaged.
    Archive().read_support_format_zip_seekable(reader.get());
    Archive().write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                       ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                       ARCHIVE_EXTRACT_SECURE_SYMLINKS);
    if (Archive().read_open_filename(reader.get(), QFile::encodeName(archivePath).constData(), 1 << 20) != ARCHIVE_OK)
        return QStringLiteral("cannot open the archive: ") + lastError(reader.get());
    archive_entry* entry = nullptr;
    for (;;) {
        const int next = Archive().read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        if (next < ARCHIVE_WARN)
            return QStringLiteral("cannot read the archive: ") + lastError(reader.get());
        const QByteArray name = Archive().entry_pathname(entry);
        QByteArray normal;
        if (!staysInside(name, &normal))
            return QStringLiteral("an entry would land outside the folder: ") + QString::fromLocal8Bit(name);
        const mode_t type = Archive().entry_filetype(entry);
        if (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)
            return QStringLiteral("an entry is not a file, folder or link: ") + QString::fromLocal8Bit(name);
        if (const char* target = Archive().entry_symlink(entry); target && !linkStaysInside(normal, target))
            return QStringLiteral("a link would lead outside the folder: ") + QString::fromLocal8Bit(name);
        if (const char* target = Archive().entry_hardlink(entry)) {
            QByteArray linked;
            if (!staysInside(target, &linked))
                return QStringLiteral("a link would lead outside the folder: ") + QString::fromLocal8Bit(name);
            Archive().entry_copy_hardlink(entry, (staging + '/' + linked).constData());
        }
        if (normal.isEmpty())
            continue; // the root itself
        Archive().entry_copy_pathname(entry, (staging + '/' + normal).constData());
        if (Archive().write_header(writer.get(), entry) < ARCHIVE_WARN)
            return QStringLiteral("cannot write ") + QString::fromLocal8Bit(normal) + QStringLiteral(": ") +
                   lastError(writer.get());
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int r = Archive().read_data_block(reader.get(), &block, &size, &offset);
            if (r == ARCHIVE_EOF)
                break;
            if (r < ARCHIVE_WARN)
                return QStringLiteral("cannot read ") + QString::fromLocal8Bit(normal) + QStringLiteral(": ") +
                       lastError(reader.get());
            if (Archive().write_data_block(writer.get(), block, size, offset) < ARCHIVE_WARN)
                return QStringLiteral("cannot write ") + QString::fromLocal8Bit(normal) + QStringLiteral(": ") +
                       lastError(writer.get());
        }
        if (Archive().write_finish_entry(writer.get()) < ARCHIVE_WARN)
            return QStringLiteral("cannot finish ") + QString::fromLocal8Bit(normal) + QStringLiteral(": ") +
                   lastError(writer.get());
    }
    if (Archive().write_close(writer.get()) < ARCHIVE_WARN)
        return QStringLiteral("cannot finish the unpack: ") + lastError(writer.get());
    return QString();
}

bool isRealDir(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

// Moves the staged tree into the folder one name at a time; every step is recorded so that a failure can put
// the folder back as it was.
class TreeMove {
public:
    explicit TreeMove(QByteArray backups) : backups_(std::move(backups)) {}

    QString Move(const QByteArray& from, const QByteArray& to) {
        const QDir dir(QFile::decodeName(from));
        const QStringList names = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            const QByteArray source = from + '/' + QFile::encodeName(name);
            const QByteArray target = to + '/' + QFile::encodeName(name);
            // A folder merges into a folder; a link that stands where a folder goes is replaced, never followed.
            if (isRealDir(source) && isRealDir(target)) {
                if (const QString error = Move(source, target); !error.isEmpty())
                    return error;
                continue;
            }
            Step step{target, QByteArray()};
            if (exists(target)) {
                step.backup = backups_ + '/' + QByteArray::number(steps_.size());
                if (::rename(target.constData(), step.backup.constData()) != 0)
                    return QStringLiteral("cannot replace ") + QFile::decodeName(target);
            }
            if (::rename(source.constData(), target.constData()) != 0) {
                if (!step.backup.isEmpty())
                    ::rename(step.backup.constData(), target.constData());
                return QStringLiteral("cannot move in ") + QFile::decodeName(target);
            }
            steps_.append(step);
        }
        return QString();
    }

    void Undo() {
        for (qsizetype i = steps_.size() - 1; i >= 0; --i) {
            const Step& step = steps_[i];
            const QString placed = QFile::decodeName(step.target);
            if (isRealDir(step.target))
                QDir(placed).removeRecursively();
            else
                QFile::remove(placed);
            if (!step.backup.isEmpty())
                ::rename(step.backup.constData(), step.target.constData());
        }
        steps_.clear();
    }

private:
    struct Step {
        QByteArray target;
        QByteArray backup; // where the replaced entry waits, empty when nothing was there
    };
    QByteArray backups_;
    QList<Step> steps_;
};

} // namespace

QString UnpackZip(const QString& archivePath, const QString& folder) {
    const QString root = QFileInfo(folder).absoluteFilePath();
    if (!QFileInfo(root).isDir())
        return QStringLiteral("the folder does not exist: ") + root;
    // Inside the folder, so that moving in is a rename on one file system.
    QTemporaryDir staging(root + QStringLiteral("/.unpack-XXXXXX"));
    QTemporaryDir backups(root + QStringLiteral("/.replaced-XXXXXX"));
    if (!staging.isValid() || !backups.isValid())
        return QStringLiteral("cannot create a staging folder in ") + root;
    const QByteArray stagingPath = QFile::encodeName(staging.path());
    if (const QString error = extractAll(archivePath, stagingPath); !error.isEmpty())
        return error;
    TreeMove move(QFile::encodeName(backups.path()));
    if (const QString error = move.Move(stagingPath, QFile::encodeName(root)); !error.isEmpty()) {
        move.Undo();
        return error;
    }
    return QString();
}
