#include "fileversion.h"

#include "versionrecord.h"

#include <QFile>
#include <QtEndian>

#include <cstddef>
#include <cstring>

namespace {

// Version records sit in small executables; a larger file is not read whole.
constexpr qint64 kMaxScannedSize = 256LL * 1024 * 1024;

} // namespace

bool ReadFileVersionRecord(const QString& path, quint16 version[4]) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxScannedSize)
        return false;
    const QByteArray data = file.readAll();

    // The block is found by its key, stored as UTF-16LE; the fixed structure follows at a set distance.
    static const QByteArray key = [] {
        QByteArray k;
        for (char c : QByteArrayLiteral("VS_VERSION_INFO"))
            k.append(c).append('\0');
        return k.append(2, '\0'); // the terminating UTF-16 unit
    }();
    constexpr qsizetype keyOffset = offsetof(VersionRecord, szKey);
    constexpr qsizetype fixedOffset = offsetof(VersionRecord, fixed);
    constexpr qsizetype fixedSize = sizeof(VersionRecord::fixed);

    for (qsizetype at = data.indexOf(key); at >= 0; at = data.indexOf(key, at + 1)) {
        const qsizetype fixed = at - keyOffset + fixedOffset;
        if (at < keyOffset || fixed + fixedSize > data.size())
            continue;
        const auto* p = reinterpret_cast<const uchar*>(data.constData() + fixed);
        if (qFromLittleEndian<quint32>(p) != kFixedFileInfoSignature)
            continue;
        const quint32 ms = qFromLittleEndian<quint32>(p + 8);
        const quint32 ls = qFromLittleEndian<quint32>(p + 12);
        version[0] = ms >> 16;
        version[1] = ms & 0xFFFF;
        version[2] = ls >> 16;
        version[3] = ls & 0xFFFF;
        return true;
    }
    return false;
}
