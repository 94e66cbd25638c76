// An update package end to end: download, check and unpack a large signed package from a loopback server with
// TDownIdHttp, against `curl -o` plus a plain libarchive extraction of the same file, side by
// side in one run. Prints the ratio of wall times (goal: at most 1.2) and the worker's peak resident memory growth
// (goal: under 32 MiB). Then the install alone: UnpackZip (checked, staged, synced and swapped in as one
// transaction) against a plain `cp -r` of the same unpacked files.
//
//   build/bench/bench_update [MiB, default 200] [runs, default 3]
#include "downidhttp.h"
#include "median.h"
#include "minisign.h"
#include "peakmemory.h"
#include "unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Three parts incompressible, one part text-like (about mib MiB packed): programs and their data, as deflate sees
// them.
void writePackage(const QString& path, int mib) {
    // Eight entries under lib/, each made of 1 MiB blocks. Of every four blocks, three are random
    // and the fourth repeats a short text, so deflate can shrink roughly a quarter of the data.
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    archive_write_open_filename(zip, QFile::encodeName(path).constData());
    // A fixed seed writes the same bytes on every run.
    QRandomGenerator random(7);
    std::vector<char> block(1 << 20);
    for (int file = 0; file < 8; ++file) {
        archive_entry* entry = archive_entry_new();
        const QByteArray name = "lib/part" + QByteArray::number(file) + ".bin";
        archive_entry_set_pathname(entry, name.constData());
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        // For mib 200: 200*4 = 800, /3 = 266, /8 = 33 blocks, so 33 MiB per entry and 264 MiB
        // unpacked. Of those 33 blocks, 8 are text (b = 3, 7, …, 31).
        const int blocks = mib * 4 / 3 / 8;
        archive_entry_set_size(entry, static_cast<la_int64_t>(blocks) * static_cast<la_int64_t>(block.size()));
        archive_write_header(zip, entry);
        for (int b = 0; b < blocks; ++b) {
            if (b % 4 != 3) {
                // fillRange fills 32-bit words, so a quarter of the byte count covers the whole
                // block.
                random.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            } else {
                // The pattern repeats every 33 bytes: the 32 characters and the string's
                // terminating zero byte.
                for (size_t i = 0; i < block.size(); ++i)
                    block[i] = "kelo client update package text "[i % 33];
            }
            // The bytes written must add up to the size declared in the entry's header.
            archive_write_data(zip, block.data(), block.size());
        }
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
}

// The baseline unpacker: each entry is copied block by block to the disk, with its path put under
// folder. The result is false once opening, a header or a data write fails.
bool extract(const QString& archivePath, const QString& folder) {
    archive* reader = archive_read_new();
    archive_read_support_format_zip(reader);
    archive* writer = archive_write_disk_new();
    // The permissions and modification times stored in the archive are applied to the files
    // written.
    archive_write_disk_set_options(writer, ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME);
    bool ok = archive_read_open_filename(reader, QFile::encodeName(archivePath).constData(), 1 << 20) == ARCHIVE_OK;
    archive_entry* entry = nullptr;
    while (ok && archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
        // The disk writer uses the entry path as given, so it is prefixed with the target folder.
        const QByteArray target = QFile::encodeName(folder) + '/' + archive_entry_pathname(entry);
        archive_entry_copy_pathname(entry, target.constData());
        ok = archive_write_header(writer, entry) == ARCHIVE_OK;
        const void* buffer = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        while (ok && archive_read_data_block(reader, &buffer, &size, &offset) == ARCHIVE_OK)
            ok = archive_write_data_block(writer, buffer, size, offset) == ARCHIVE_OK;
        // Called even after a failed write, so the writer is not left in the middle of an entry.
        archive_write_finish_entry(writer);
    }
    archive_write_free(writer);
    archive_read_free(reader);
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // At least 8 MiB: with 5 MiB, 5*4/3/8 gives 0 blocks per entry, while 8 gives 1.
    const int mib = argc > 1 ? std::max(8, atoi(argv[1])) : 200;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "bench_update: curl is not installed (scripts/install-deps installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString package = dir.filePath("package.zip");
    writePackage(package, mib);
    QByteArray signature;
    // A fresh key pair is made each time; the worker is given its public key line to check the
    // signature.
    const MinisignKey key = MinisignKey::Generate();
    const qint64 size = QFileInfo(package).size();
    {
        QFile file(package);
        file.open(QIODevice::ReadOnly);
        // The signed comment names the file, product, version and size; the worker's Expected
        // later carries the same product and version.
        signature = key.Sign(file.readAll(), ReleaseComment(0, "update.zip", "player", "1.184", size));
    }

    // The package streamed from its file, as the service sends it.
    httplib::Server server;
    server.set_tcp_nodelay(true);
    // One descriptor serves every request; pread takes an explicit offset and does not move the
    // file position, so requests do not disturb each other.
    const int fd = ::open(QFile::encodeName(package).constData(), O_RDONLY);
    server.Get("/update.zip", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(
            static_cast<size_t>(size), "application/zip", [fd](size_t offset, size_t length, httplib::DataSink& sink) {
                // Each call sends at most 256 KiB; returning false, because nothing was read or
                // the write failed, ends the transfer.
                std::vector<char> buffer(std::min<size_t>(length, 256 * 1024));
                const ssize_t n = ::pread(fd, buffer.data(), buffer.size(), static_cast<off_t>(offset));
                return n > 0 && sink.write(buffer.data(), static_cast<size_t>(n));
            });
    });
    server.Get("/update.zip.minisig", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(signature.toStdString(), "text/plain");
    });
    // Bound before listening so the port is known; the loop below waits until the server runs, so
    // the first request cannot arrive too early.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::yield();
    const QString url = QStringLiteral("http://127.0.0.1:%1/update.zip").arg(port);

    std::vector<double> baseline, ours;
    qint64 peakGrowth = 0;
    bool ok = true;
    // A failed run ends the loop; the failure is reported after the server stops.
    for (int run = 0; run < runs && ok; ++run) {
        const QString base = dir.filePath(QStringLiteral("baseline%1").arg(run));
        QDir().mkpath(base);
        QElapsedTimer t;
        t.start();
        // The baseline's time covers the download and the extraction together, as the worker's
        // does.
        ok = QProcess::execute(curl, {"-s", "-o", base + "/update.zip", url}) == 0 &&
             extract(base + "/update.zip", base);
        baseline.push_back(t.nsecsElapsed() / 1e9);
        // Removed after each run so each run starts in an empty folder.
        QDir(base).removeRecursively();

        const QString client = dir.filePath(QStringLiteral("client%1").arg(run));
        QDir().mkpath(client);
        // The growth is the peak after the worker minus the value before it, in KiB; the largest
        // over all runs is kept.
        ResetPeakMemory();
        const qint64 before = PeakMemoryKiB();
        t.restart();
        TDownIdHttp worker(url, client + "/update.zip", 2, QString::fromLatin1(key.PublicKeyLine()));
        worker.Expected = {QStringLiteral("player"), QStringLiteral("1.184"), QStringLiteral("1.183")};
        worker.start();
        worker.wait();
        ours.push_back(t.nsecsElapsed() / 1e9);
        peakGrowth = std::max(peakGrowth, PeakMemoryKiB() - before);
        // A run counts only if the worker reports Done and an unpacked file exists in the client
        // folder.
        ok = ok && worker.Result().outcome == TDownloadOutcome::Done && QFileInfo(client + "/lib/part0.bin").exists();
        QDir(client).removeRecursively();
    }
    // The server is stopped and its thread joined before the descriptor its providers read from is
    // closed.
    server.stop();
    serving.join();
    ::close(fd);
    if (!ok) {
        std::fprintf(stderr, "bench_update: a run failed\n");
        return 1;
    }
    // The install alone, against copying the unpacked files.
    std::vector<double> copies, installs;
    const QString unpacked = dir.filePath("unpacked");
    QDir().mkpath(unpacked);
    // The package is unpacked once here; the cp runs copy these files.
    ok = extract(package, unpacked);
    for (int run = 0; run < runs && ok; ++run) {
        const QString copy = dir.filePath(QStringLiteral("copy%1").arg(run));
        QElapsedTimer t;
        t.start();
        // The target does not exist yet, so cp creates it as a copy of the unpacked folder.
        ok = QProcess::execute(QStringLiteral("cp"), {"-r", unpacked, copy}) == 0;
        copies.push_back(t.nsecsElapsed() / 1e9);
        QDir(copy).removeRecursively();

        const QString client = dir.filePath(QStringLiteral("install%1").arg(run));
        QDir().mkpath(client);
        t.restart();
        // An empty string from UnpackZip means success.
        ok = ok && UnpackZip(package, client).isEmpty();
        installs.push_back(t.nsecsElapsed() / 1e9);
        QDir(client).removeRecursively();
    }
    if (!ok) {
        std::fprintf(stderr, "bench_update: an install failed\n");
        return 1;
    }
    std::printf("install of the same package: UnpackZip %.3f s, cp -r of its files %.3f s: ratio %.2f\n",
                median(installs), median(copies), median(installs) / median(copies));
    const double ratio = median(ours) / median(baseline);
    std::printf("package %.0f MiB: baseline (curl -o, libarchive) %.3f s, TDownIdHttp %.3f s: ratio %.2f "
                "(goal at most 1.2)\n",
                size / 1048576.0, median(baseline), median(ours), ratio);
    std::printf("peak resident memory growth of the worker: %.1f MiB (goal under 32 MiB)\n", peakGrowth / 1024.0);
    return 0;
}
