/*
 * Runs the test's own program again as a child process on an offscreen screen, then checks how
 * that child ended. The parent writes a one-screen JSON file into a temporary folder and passes it
 * through QT_QPA_PLATFORM. It sets the scale and any extra variables, and reads the child's
 * standard output as lines. The child recognises itself by "--child" and finishes with
 * ChildWalkDone, whose "done" line the parent needs before it accepts the lines.
 */
#include "childwalk.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

bool RunChildWalk(const TChildWalk& walk, QStringList& lines, QString& failure) {
    lines.clear();
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly)) {
        failure = QStringLiteral("no folder for the screen's configuration");
        return false;
    }
    // With the default 1366x768 this gives a single screen at 0,0, 1366 wide and 768 high, at 96
    // dpi and dpr 1.
    config.write(QStringLiteral(R"({"screens": [{"name": "s", "x": 0, "y": 0, "width": %1, "height": %2,)"
                                R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(walk.screen.width())
                     .arg(walk.screen.height())
                     .toUtf8());
    // Closing flushes the file before the child reads it; the folder lasts until this function
    // returns.
    config.close();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), walk.scale);
    // These are inserted last, so a pair naming QT_QPA_PLATFORM or QT_SCALE_FACTOR replaces the
    // values above.
    for (const auto& [name, value] : walk.environment)
        env.insert(name, value);
    run.setProcessEnvironment(env);
    // Standard error goes straight to the parent's, so only standard output becomes lines.
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child")});
    if (!run.waitForFinished(240000)) {
        run.kill();
        // Waiting after kill reaps the killed child before returning.
        run.waitForFinished();
        failure = QStringLiteral("the child did not end within four minutes");
        return false;
    }
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        failure = QStringLiteral("the child ended with status %1%2")
                      .arg(run.exitCode())
                      .arg(run.exitStatus() == QProcess::NormalExit ? QString() : QStringLiteral(" (crashed)"));
        return false;
    }
    // SkipEmptyParts drops blank lines, including the empty piece after the final newline.
    lines = QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // takeLast strips "done", so a successful result holds only the findings.
    if (lines.isEmpty() || lines.takeLast() != QLatin1String("done")) {
        failure = QStringLiteral("the child's walk did not end with \"done\": ") + lines.join(QLatin1Char('\n'));
        return false;
    }
    return true;
}

bool IsChildWalk(int argc, char** argv) {
    return argc > 1 && qstrcmp(argv[1], "--child") == 0;
}

int ChildWalkDone() {
    std::printf("done\n");
    // Flushing makes "done" reach the pipe even when output is fully buffered.
    std::fflush(stdout);
    return 0;
}
