/*
 * Test helpers that build ZIP archives through libarchive, read and write whole files, and take a
 * snapshot of a folder tree so tests can compare what an operation changed. WriteZip does the
 * archive work; ZipBytes runs it into a temporary file and reads that back with ReadFile, which
 * FolderSnapshot also uses for file contents.
 */
#include "zipfixture.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// Each entry's kind is chosen in order: a link target makes a symbolic link, else a trailing slash
// a folder, else a regular file with the entry's own mode and size. The first failing step stops
// the loop, yet the archive is still closed and freed.
bool WriteZip(const QString& path, const QList<ZipEntry>& entries) {
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    bool ok = archive_write_open_filename(zip, QFile::encodeName(path).constData()) == ARCHIVE_OK;
    for (const ZipEntry& e : entries) {
        if (!ok)
            break;
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        if (!e.linkTarget.isEmpty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.linkTarget.constData());
            archive_entry_set_perm(entry, 0777);
        } else if (e.name.endsWith('/')) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, static_cast<mode_t>(e.mode));
            archive_entry_set_size(entry, e.data.size());
        }
        ok = archive_write_header(zip, entry) == ARCHIVE_OK;
        if (ok && !e.data.isEmpty())
            ok = archive_write_data(zip, e.data.constData(), static_cast<size_t>(e.data.size())) == e.data.size();
        archive_entry_free(entry);
    }
    // Closed even after a failure; the result needs both the entries and the close to succeed.
    ok = archive_write_close(zip) == ARCHIVE_OK && ok;
    archive_write_free(zip);
    return ok;
}

// Any failure, in the temporary file or the archive, gives an empty array.
QByteArray ZipBytes(const QList<ZipEntry>& entries) {
    QTemporaryFile file;
    if (!file.open() || !WriteZip(file.fileName(), entries))
        return QByteArray();
    return ReadFile(file.fileName());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

QMap<QString, QByteArray> FolderSnapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString key = QDir(root).relativeFilePath(path);
        // Links are tested first because isFile follows a link to its target; a link to a file is
        // recorded as "->target" rather than read.
        if (info.isSymLink())
            files.insert(key, "->" + QFile::encodeName(info.symLinkTarget()));
        else if (info.isFile())
            files.insert(key, ReadFile(path));
        else
            files.insert(key + u'/', QByteArray());
    }
    return files;
}
