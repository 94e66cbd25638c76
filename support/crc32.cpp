/*
 * Computes zlib's CRC-32 over buffers and over whole files, which it reads through POSIX calls in
 * fixed blocks.
 */
#include "crc32.h"

#include <QFile>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

quint32 Crc32Update(quint32 crc, const char* data, qsizetype size) {
    // size is narrowed to zlib's uInt, so each block passed must fit that type; FileCrc32's blocks
    // always do.
    return static_cast<quint32>(crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

quint32 FileCrc32(const QString& path) {
    constexpr size_t kBlock = 65521;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto buffer = std::make_unique<char[]>(kBlock);
    quint32 crc = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), kBlock);
        if (n > 0) {
            crc = Crc32Update(crc, buffer.get(), n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return crc;
}
