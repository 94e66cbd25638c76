#pragma once

#include <QByteArray>
#include <QFile>

// The process's peak resident memory (VmHWM) in KiB, -1 where it cannot be read; ResetPeakMemory starts a new
// peak from the current size (false where the kernel does not allow it). Shared by tests and benchmarks.
inline qint64 PeakMemoryKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

inline bool ResetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}
