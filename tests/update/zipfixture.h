#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

// One entry of a test archive: a file (data), a folder (name ending in "/") or a symbolic link (linkTarget).
struct ZipEntry {
    ZipEntry(QByteArray entryName = {}, QByteArray content = {}, int permissions = 0644, QByteArray link = {})
        : name(std::move(entryName)), data(std::move(content)), mode(permissions), linkTarget(std::move(link)) {}
    QByteArray name;
    QByteArray data;
    int mode;
    QByteArray linkTarget;
};
Q_DECLARE_METATYPE(ZipEntry)

// Writes a ZIP archive with the entries, in order, as given (names are not checked: tests write hostile ones).
bool WriteZip(const QString& path, const QList<ZipEntry>& entries);
// The archive's bytes.
QByteArray ZipBytes(const QList<ZipEntry>& entries);

QByteArray ReadFile(const QString& path);
bool WriteFile(const QString& path, const QByteArray& data);
// Every path below root with its content (a link as "->target", a folder as "name/"), to see what changed.
QMap<QString, QByteArray> FolderSnapshot(const QString& root);
