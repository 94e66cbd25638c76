// kelo against a shell script of curl calls doing the same work on the same kelo-service (SMS at once), in one
// run: `kelo take 1 --count 10 --wait --json --release-after` against sign-in, take 10, poll every number at the
// client's poll interval until each has its SMS, release each; and `kelo balance` from start to exit against a curl
// sign-in and account figures. Prints the median wall time of each, their ratio and kelo's peak memory.
// Goals: take 10 within 1.2x the script, under 30 MiB; balance within 1.5x curl.
//   bench_kelo [ROUNDS]
#include "median.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The client's poll interval, in client.cfg for kelo and in the script's sleep.
constexpr int kPollSeconds = 1;

// The script a careful user writes against the bare HTTP interface.
const char* const kScript = R"(#!/usr/bin/env bash
set -euo pipefail
base=http://$1/http.aspx
token=$(curl -fsS "$base?action=loginIn&uid=demo&pwd=$KELO_PASSWORD" | cut -d'|' -f2)
q="uid=demo&token=$token"
numbers=$(curl -fsS "$base?action=getinfo&$q&pid=1&lock=0&size=10&mobile=&cr=0" | cut -d'|' -f1 | tr ';' ' ')
waiting=($numbers)
while ((${#waiting[@]} > 0)); do
  sleep $2
  left=()
  for n in "${waiting[@]}"; do
    answer=$(curl -fsS "$base?action=getVcodeAndHoldMobilenum&$q&pid=1&mobile=$n")
    if [[ $answer == *"|"* ]]; then
      echo "$n ${answer#*|}" | grep -o '[0-9]\{4,8\}' | head -n 1
      curl -fsS "$base?action=ReleaseMobile&$q&mobile=$n" >/dev/null
    else
      left+=("$n")
    fi
  done
  waiting=(${left[@]+"${left[@]}"})
done
)";

struct Run {
    double seconds = -1;
    long peakKiB = 0;
    int status = -1;
};

// One program to its end, its wall time and its own peak memory (wait4, not the children of this process in all).
Run run(const QStringList& command) {
    std::vector<QByteArray> bytes;
    for (const QString& a : command)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    Run result;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        return result;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.peakKiB = usage.ru_maxrss;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString curl = QStandardPaths::findExecutable(QStringLiteral("curl"));
    if (curl.isEmpty()) {
        std::fprintf(stderr, "bench_kelo: curl is not installed (scripts/install-deps installs it)\n");
        return 1;
    }
    QTemporaryDir dir;
    QProcess service;
    service.start(QStringLiteral(KELO_SERVICE),
                  {"serve", "--db", dir.filePath("kelo.db"), "--listen", "127.0.0.1:0", "--demo", "--sms-delay", "0"});
    QString host;
    while (host.isEmpty() && service.waitForReadyRead(30000)) {
        const QString line = QString::fromUtf8(service.readLine()).trimmed();
        if (line.startsWith(QStringLiteral("listening on ")))
            host = line.mid(13);
    }
    if (host.isEmpty()) {
        std::fprintf(stderr, "bench_kelo: kelo-service did not start\n");
        return 1;
    }
    const QString client = dir.filePath(QStringLiteral("client"));
    QDir().mkpath(client);
    QFile cfg(client + QStringLiteral("/client.cfg"));
    cfg.open(QIODevice::WriteOnly);
    cfg.write(
        QStringLiteral("[config]\r\nhosts=%1\r\nuser=demo\r\ncodetime=%2\r\n").arg(host).arg(kPollSeconds).toLatin1());
    cfg.close();
    const QString script = dir.filePath(QStringLiteral("take10.sh"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    file.write(kScript);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("KELO_PASSWORD", "demo123");
    qputenv("KELO_CLIENT_DIR", client.toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"); // no keyring asked: the password is given

    const QString kelo = QStringLiteral(KELO_PROGRAM);
    std::vector<double> keloTake, scriptTake, keloBalance, curlBalance;
    long peakKiB = 0;
    int failures = 0;
    for (int r = 0; r < rounds; ++r) {
        const Run k = run({kelo, "take", "1", "--count", "10", "--wait", "--json", "--release-after"});
        const Run s = run({"/bin/bash", script, host, QString::number(kPollSeconds)});
        const Run kb = run({kelo, "balance"});
        const Run cb = run({"/bin/bash", "-c",
                            QStringLiteral("t=$(%1 -fsS 'http://%2/http.aspx?action=loginIn&uid=demo&pwd=demo123' | "
                                           "cut -d'|' -f2) && %1 -fsS \"http://%2/http.aspx?action=getUserInfos&"
                                           "uid=demo&token=$t&\"")
                                .arg(curl, host)});
        failures += (k.status != 0) + (s.status != 0) + (kb.status != 0) + (cb.status != 0);
        keloTake.push_back(k.seconds);
        scriptTake.push_back(s.seconds);
        keloBalance.push_back(kb.seconds);
        curlBalance.push_back(cb.seconds);
        peakKiB = std::max(peakKiB, k.peakKiB);
    }
    ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
    service.waitForFinished(30000);

    const double take = median(keloTake), base = median(scriptTake);
    const double balance = median(keloBalance), curlOnly = median(curlBalance);
    std::printf("take 10 and wait (poll every %d s, SMS at once), median of %d: curl script %.3f s, kelo %.3f s: "
                "ratio %.2f (goal <= 1.2)\n",
                kPollSeconds, rounds, base, take, take / base);
    std::printf("kelo peak memory %.1f MiB (goal <= 30)\n", peakKiB / 1024.0);
    std::printf("balance, start to exit: curl %.3f s, kelo %.3f s: ratio %.2f (goal <= 1.5)\n", curlOnly, balance,
                balance / curlOnly);
    if (failures)
        std::printf("%d runs failed\n", failures);
    return failures ? 1 : 0;
}
