#pragma once

#include <QString>

// Reads the fixed file version (major, minor, release, build) of a Windows executable's version resource, or of
// the same record that our own programs embed (versionrecord.h). False when the file has none.
bool ReadFileVersionRecord(const QString& path, quint16 version[4]);
