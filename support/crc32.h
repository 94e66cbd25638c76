#pragma once

#include <QString>

// The standard CRC-32 (as ZIP, PNG and zlib use it) of a whole file, read in blocks of 65 521 bytes.
// 0 when the file cannot be opened.
quint32 FileCrc32(const QString& path);
// The same CRC-32 carried on over more bytes: start with 0, pass each block in order.
quint32 Crc32Update(quint32 crc, const char* data, qsizetype size);
