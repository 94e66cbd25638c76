// Start-up cost: from starting the process to the login window's first paint, against a minimal Qt Widgets
// program showing one window, measured side by side (offscreen) in this run.
#include "median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Milliseconds from start to "shown"; -1 on failure.
double timeToShown(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    while (process.waitForReadyRead(10000)) {
        if (process.readAll().contains("shown")) {
            const double ms = timer.nsecsElapsed() / 1e6;
            process.waitForFinished(10000);
            return ms;
        }
    }
    process.kill();
    process.waitForFinished();
    return -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 30;
    const QString dir = QCoreApplication::applicationDirPath();
    QTemporaryDir settings;
    QFile cfg(settings.filePath(QStringLiteral("client.cfg")));
    if (!cfg.open(QIODevice::WriteOnly))
        return 1;
    cfg.write("[config]\nfirst=1\nhosts=127.0.0.1:1\n");
    cfg.close();

    const QString client = dir + QStringLiteral("/bench_startup_client");
    const QString baseline = dir + QStringLiteral("/bench_startup_baseline");
    timeToShown(client, {settings.path()}); // warm the page cache
    timeToShown(baseline, {});
    std::vector<double> clientMs, baselineMs;
    for (int i = 0; i < rounds; ++i) {
        const double b = timeToShown(baseline, {});
        const double c = timeToShown(client, {settings.path()});
        if (b < 0 || c < 0) {
            std::fprintf(stderr, "bench_startup: a program did not show its window\n");
            return 1;
        }
        baselineMs.push_back(b);
        clientMs.push_back(c);
    }
    const double b = median(baselineMs);
    const double c = median(clientMs);
    std::printf("start-up: %d runs each; median minimal window %.1f ms, client login window %.1f ms; "
                "ratio %.2fx (goal <= 1.5x)\n",
                rounds, b, c, c / b);
    return 0;
}
