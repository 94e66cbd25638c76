// FileCrc32's throughput against zlib's crc32 over the same file, in the same run: both read the file from the
// page cache, the baseline in 1 MiB reads. Prints the ratio of throughputs (goal: at least 0.9).
//
//   build/bin/bench_crc32 [MiB, default 256]
#include "crc32.h"
#include "median.h"
#include "zlibcrc.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <zlib.h>

namespace {

template <typename F> double medianSeconds(F&& f, int runs, quint32& result) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        result = f();
        times.push_back(t.nsecsElapsed() / 1e9);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qint64 mib = app.arguments().value(1, "256").toLongLong();
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, '\0');
        quint32 x = 2463534242u;
        for (qint64 i = 0; i < mib; ++i) {
            for (char& c : block) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                c = static_cast<char>(x);
            }
            file.write(block);
        }
    }
    quint32 ours = 0, theirs = 0;
    ZlibFileCrc(path); // warm the page cache
    const double tZlib = medianSeconds([&] { return ZlibFileCrc(path); }, 5, theirs);
    const double tOurs = medianSeconds([&] { return FileCrc32(path); }, 5, ours);
    if (ours != theirs) {
        std::fprintf(stderr, "CRC mismatch: %08x against %08x\n", ours, theirs);
        return 1;
    }
    const double gib = mib / 1024.0;
    std::printf("file            %lld MiB\n", static_cast<long long>(mib));
    std::printf("zlib crc32      %.2f GiB/s\n", gib / tZlib);
    std::printf("FileCrc32       %.2f GiB/s\n", gib / tOurs);
    std::printf("ratio           %.2f (goal: at least 0.9)\n", tZlib / tOurs);
    return 0;
}
