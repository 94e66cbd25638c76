#pragma once

#include <QString>
#include <QtGlobal>

// What a package may be at most.
struct PackageLimits {
    qint64 maxEntries = 10000;
    qint64 maxBytes = qint64(1) << 30; // unpacked, all entries together
    int maxDepth = 32;                 // names in a path
    qint64 spareBytes = 32 << 20;      // free space that must remain on the file system after unpacking
};

// Unpacks a ZIP package into stage, a folder this creates (its parent must exist and stage must not), and makes
// what it wrote durable (fsync). Before anything is written, the archive's list of entries is checked against
// limits and the free space: a zip bomb or a package too large for the disk is refused before its first byte. Then
// every entry is written with its size held to what the archive declared, and every status of libarchive and of
// each write is checked: a damaged entry, a short write or a full disk fails. Only files, folders and links are
// taken; folders and links are made first, in the archive's order, then the files (by two threads when the machine
// has the cores, as inflating is the cost); a name that leads out, or through a link, fails; a link must name a file
// that the package itself holds in the same folder, so no link can lead anywhere else. Returns empty on success, else
// what went wrong; stage is left as it is then (the caller removes it), and *machineFault tells whether the machine
// failed (a full disk, a failing device, libarchive missing) rather than the package.
QString StagePackage(const QString& archivePath, const QString& stage, const PackageLimits& limits = {},
                     bool* machineFault = nullptr);
