// Start-up cost: from starting the process to the login window's first paint, and to its form painted after the
// host probe (the only host refuses at once), against a minimal Qt Widgets program showing one window, measured
// side by side (offscreen) in this run.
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

struct Times {
    double shownMs = -1;  // the first paint
    double usableMs = -1; // the last line the program prints ("usable" for the client)
};

// Milliseconds from start to each line the program prints; negative on failure.
Times timesOf(const QString& program, const QStringList& args, const QByteArray& last) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Times t;
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    while (process.waitForReadyRead(10000)) {
        const double ms = timer.nsecsElapsed() / 1e6;
        out += process.readAll();
        if (t.shownMs < 0 && out.contains("shown\n"))
            t.shownMs = ms;
        if (out.contains(last + '\n')) {
            t.usableMs = ms;
            process.waitForFinished(10000);
            return t;
        }
    }
    process.kill();
    process.waitForFinished();
    return Times{};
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
    timesOf(client, {settings.path()}, "usable"); // warm the page cache
    timesOf(baseline, {}, "shown");
    std::vector<double> shownMs, usableMs, baselineMs, textMs;
    for (int i = 0; i < rounds; ++i) {
        const Times b = timesOf(baseline, {}, "shown");
        const Times t = timesOf(baseline, {QStringLiteral("text")}, "shown");
        const Times c = timesOf(client, {settings.path()}, "usable");
        if (b.shownMs < 0 || t.shownMs < 0 || c.shownMs < 0 || c.usableMs < 0) {
            std::fprintf(stderr, "bench_startup: a program did not show its window\n");
            return 1;
        }
        baselineMs.push_back(b.shownMs);
        textMs.push_back(t.shownMs);
        shownMs.push_back(c.shownMs);
        usableMs.push_back(c.usableMs);
    }
    const double b = median(baselineMs);
    const double shown = median(shownMs);
    const double usable = median(usableMs);
    const bool shownMet = shown / b <= 1.5;
    const bool usableMet = usable / b <= 2.0;
    std::printf("start-up: %d runs each; medians: minimal window %.1f ms, client login window first paint %.1f ms, "
                "its form usable %.1f ms\n",
                rounds, b, shown, usable);
    std::printf("  first paint of the login window: %.2fx the minimal window (goal <= 1.5x) %s\n", shown / b,
                shownMet ? "met" : "MISSED");
    std::printf("  login window usable (form painted after the probe): %.2fx (goal <= 2.0x) %s\n", usable / b,
                usableMet ? "met" : "MISSED");
    // Not a goal: what the login window's text alone costs a minimal program, for reading the figures above.
    const double text = median(textMs);
    std::printf("  for reference: a minimal window with the login window's text drawn %.1f ms (%.2fx); the client's "
                "first paint is %.2fx it\n",
                text, text / b, shown / text);
    std::printf("goals: %s\n", shownMet && usableMet ? "all met" : "not all met");
    return 0;
}
