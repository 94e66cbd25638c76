#pragma once

#include <QString>

// Unpacks a ZIP archive into folder as one install (TInstall): the archive's folders are recreated, files already
// there are replaced, the stored permissions are applied. All or nothing, also when the process is killed on the
// way (the next start undoes it); a package over the limits or too large for the disk, an entry that would land
// outside folder, a link that does not name a file of the package beside it, or an entry that is not a file, folder
// or link fails the whole unpack, and nothing outside folder is touched. Returns empty on success, else what went
// wrong.
QString UnpackZip(const QString& archivePath, const QString& folder);
