#include "crc32.h"

#include <QFile>

#include <zlib.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

quint32 FileCrc32(const QString& path) {
    constexpr size_t kBlock = 65521;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto buffer = std::make_unique<unsigned char[]>(kBlock);
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.get(), kBlock);
        if (n > 0) {
            crc = crc32(crc, buffer.get(), static_cast<uInt>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(fd);
    return static_cast<quint32>(crc);
}
