#pragma once

#include <QFile>
#include <QString>

#include <vector>
#include <zlib.h>

// The baseline of the benchmarks: zlib's crc32 over a file in 1 MiB reads.
inline quint32 ZlibFileCrc(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;
    std::vector<char> buffer(1 << 20);
    uLong crc = crc32(0, Z_NULL, 0);
    for (qint64 n; (n = file.read(buffer.data(), qint64(buffer.size()))) > 0;)
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(n));
    return static_cast<quint32>(crc);
}
