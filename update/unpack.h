#pragma once

#include <QString>

// Unpacks a ZIP archive into folder: the archive's folders are recreated, files already there are replaced, the
// stored permissions are applied. All or nothing: the entries are written to a staging folder inside folder and
// moved in only when every entry has been read; if a move fails, what was moved is put back. An entry that would
// land outside folder (an absolute path, "..", a link leading out) or that is not a file, folder or link fails the
// whole unpack, and nothing outside folder is touched. Returns empty on success, else what went wrong.
QString UnpackZip(const QString& archivePath, const QString& folder);
