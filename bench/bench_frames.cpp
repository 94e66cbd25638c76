// Many task frames polling at once against a loopback service in a child process (every answer "OK": no SMS,
// so every frame keeps polling), with GetCodeTime 1. Per frame count: client CPU time per poll against a bare
// libcurl GET of the same address (new handle each; further columns: a new thread each, and one handle that
// keeps its connection), the longest main-thread stall, and resident memory per frame; the medians of several
// rounds, each round with its baselines measured side by side. CPU and stalls are measured in two stretches,
// one after the other. Also the peak resident memory of the whole process once 500 frames have polled. Then 200
// kept numbers that receive an SMS at every poll, with the history file off and on, in rounds: the history must
// not add to CPU per poll nor to the longest stall. Then the longest stall while a page adds the frames of one
// answer of 10 numbers, and while it restores 50 tasks of an earlier run. Every figure is printed with its goal.
// Usage: bench_frames [rounds] [polls|sms|adding] (one section only)
#include "clientsession.h"
#include "framecode.h"
#include "framemob.h"
#include "historystore.h"
#include "median.h"
#include "pipeline.h"
#include "serviceclient.h"
#include "session.h"
#include "structutil.h"
#include "taskrecorder.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>
#include <httplib.h>
#include <malloc.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

// The service of the pages measured, on the session main() makes.
static TServiceClient* benchClient = nullptr;

namespace {

struct Shared {
    std::atomic<long> requests{0};
    std::atomic<int> port{0};
    std::atomic<bool> sms{false}; // every answer carries an SMS
};

[[noreturn]] void serve(Shared* shared) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    // Connections stay open for the clients that keep them; each holds a thread while it is open.
    server.set_keep_alive_max_count(1000000);
    server.new_task_queue = [] {
        return new httplib::ThreadPool(256);
    };
    server.Get(".*", [shared](const httplib::Request&, httplib::Response& res) {
        shared->requests.fetch_add(1);
        res.set_content(shared->sms.load() ? "OK|【测试】您的验证码是 482913，5分钟内有效" : "OK",
                        "text/plain; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    shared->port.store(port);
    server.listen_after_bind();
    std::_Exit(0);
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Resident memory once freed heap pages have gone back to the system: what earlier runs freed must not hide
// what this one uses.
long rssKiB() {
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void curlGet(CURL* curl, const std::string& url) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
}

void curlGet(const std::string& url) {
    CURL* curl = curl_easy_init();
    curlGet(curl, url);
    curl_easy_cleanup(curl);
}

enum class Baseline { NewHandle, NewThread, KeptConnection };

// CPU seconds per bare GET.
double baseline(const std::string& url, int count, Baseline kind) {
    CURL* kept = curl_easy_init();
    curlGet(kept, url); // connected before the clock starts
    const double start = cpuSeconds();
    for (int n = 0; n < count; ++n) {
        switch (kind) {
        case Baseline::NewHandle:
            curlGet(url);
            break;
        case Baseline::NewThread:
            std::thread([&] { curlGet(url); }).join();
            break;
        case Baseline::KeptConnection:
            curlGet(kept, url);
            break;
        }
    }
    const double perGet = (cpuSeconds() - start) / count;
    curl_easy_cleanup(kept);
    return perGet;
}

class NoWaitView final : public TPipelineView {
public:
    void SetWaitState(bool) override {}
    void SharedErrorArrived() override {}
};

struct Result {
    double cpuPerPoll = 0;
    double polls = 0;
    double stallMs = 0;
    double rssPerFrameKiB = 0;
};

long peakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char* verdict(bool met) {
    return met ? "met" : "MISSED";
}

// Goal lines are printed as they come; the last line says whether all were met.
struct Goals {
    QStringList missed;
    void check(const QString& what, double value, double most, const char* unit) {
        const bool met = value <= most;
        std::printf("  goal: %-58s %8.2f%s <= %.1f%s %s\n", qPrintable(what), value, unit, most, unit, verdict(met));
        if (!met)
            missed.append(what);
    }
};

// Measures the longest main-thread stall while the loop runs for ms.
class StallProbe {
public:
    StallProbe() {
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(2);
        QObject::connect(&probe, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            worst = std::max(worst, now - last - 2'000'000);
            last = now;
        });
    }
    void start() {
        worst = 0;
        last = 0;
        clock.start();
        probe.start();
    }
    double stopMs() {
        probe.stop();
        // A stall still under way when the stretch ends counts too.
        worst = std::max(worst, clock.nsecsElapsed() - last - 2'000'000);
        return worst / 1e6;
    }

private:
    QTimer probe;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
};

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Result runFrames(int frames, Shared* shared, int seconds, THistoryStore* history = nullptr) {
    NoWaitView view;
    THttpPipeline pipeline(&view);
    QWidget window;
    window.resize(900, 600);
    auto* page = new Tfrmcode(&pipeline, benchClient, SysInfo, &window);
    std::unique_ptr<TTaskRecorder> recorder;
    if (history) {
        recorder = std::make_unique<TTaskRecorder>(history);
        page->RecordTasks(recorder.get());
    }
    const bool keep = shared->sms.load(); // kept numbers poll on after each SMS
    page->resize(900, 600);
    window.show();
    QCoreApplication::processEvents();
    const long rssBefore = rssKiB();
    for (int n = 0; n < frames; ++n)
        page->AddFrame(QStringLiteral("138%1").arg(n, 8, 10, QLatin1Char('0')), keep, false);

    // Let the polls get going, then measure a steady stretch.
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();

    // CPU first, on its own: the stall probe wakes the loop 500 times a second, which is the benchmark's cost,
    // not the client's.
    Result r;
    const long requestsBefore = shared->requests.load();
    const double cpuBefore = cpuSeconds();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    r.polls = static_cast<double>(shared->requests.load() - requestsBefore);
    r.cpuPerPoll = (cpuSeconds() - cpuBefore) / std::max(1.0, r.polls);

    StallProbe stalls;
    stalls.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    r.stallMs = stalls.stopMs();
    r.rssPerFrameKiB = static_cast<double>(rssKiB() - rssBefore) / frames;
    page->DelAllFrames(TTaskOutcome::Removed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
}

// The longest stall from an answer's handler that adds count frames (or restores count tasks) until the page has
// been laid out and painted, before their first polls.
double stallWhileAdding(int count, bool restore) {
    NoWaitView view;
    THttpPipeline pipeline(&view);
    QWidget window;
    window.resize(900, 600);
    auto* page = new Tfrmcode(&pipeline, benchClient, SysInfo, &window);
    page->resize(900, 600);
    window.show();
    runFor(100);
    QList<TOpenTask> tasks;
    for (int n = 0; n < count; ++n) {
        TOpenTask open;
        open.task.key = QStringLiteral("restored%1").arg(n);
        open.task.pid = QStringLiteral("1001");
        open.task.project = QStringLiteral("淘宝");
        open.task.mobile = QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
        open.task.startedMs = QDateTime::currentMSecsSinceEpoch() - 60'000;
        if (n % 2 == 0)
            open.sms = {{open.task.startedMs + 1000, QStringLiteral("【测试】您的验证码是 482913，5分钟内有效"),
                         QStringLiteral("482913")}};
        tasks.append(open);
    }
    StallProbe stalls;
    stalls.start();
    QTimer::singleShot(20, page, [&] {
        if (restore) {
            page->RestoreTasks(tasks);
            return;
        }
        for (const TOpenTask& open : std::as_const(tasks))
            page->AddFrame(open.task.mobile, false, false);
    });
    runFor(400); // the first polls come half an interval (500 ms) after a frame is made at the earliest
    const double stall = stalls.stopMs();
    page->DelAllFrames(TTaskOutcome::Removed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return stall;
}

} // namespace

int main(int argc, char* argv[]) {
    auto* shared =
        static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    new (shared) Shared;
    const pid_t child = fork();
    if (child == 0)
        serve(shared);
    while (shared->port.load() == 0)
        usleep(1000);

    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_ALL);
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(shared->port.load());
    const std::string url = (base + QStringLiteral("http.aspx?action=getVcodeAndHoldMobilenum&uid=demo&token=t"
                                                   "&pid=1001&mobile=13800000000"))
                                .toStdString();

    TSession session;
    session.SetHosts({QStringLiteral("127.0.0.1:%1").arg(shared->port.load())});
    session.SetSignedIn(QStringLiteral("demo"), QStringLiteral("t"));
    TServiceClient client(session);
    benchClient = &client;
    UserInfo = &session.Account();
    TSysInfo sys;
    sys.SetGetKey(QStringLiteral("验证码"));
    sys.SetGetCodeTime(1);
    SysInfo = &sys;
    BaseUrl = base;

    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int seconds = 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto want = [&only](const char* section) {
        return only.isEmpty() || only == QLatin1String(section);
    };
    Goals goals;
    if (want("polls")) {
        const std::vector<int> counts{50, 200, 500, 1000};
        struct Column {
            std::vector<double> curl, thread, kept, cpu, polls, stall, rss;
        };
        std::vector<Column> columns(counts.size());
        std::vector<double> curlUs, threadUs, keptUs;
        long peakAt500 = 0;
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < counts.size(); ++i) {
                // The baselines of each run are measured right before it, under the same load.
                const double curlCpu = baseline(url, 300, Baseline::NewHandle);
                const double threadCpu = baseline(url, 300, Baseline::NewThread);
                const double keptCpu = baseline(url, 300, Baseline::KeptConnection);
                const Result r = runFrames(counts[i], shared, seconds);
                if (counts[i] == 500 && peakAt500 == 0)
                    peakAt500 = peakRssKiB();
                Column& c = columns[i];
                c.curl.push_back(r.cpuPerPoll / curlCpu);
                c.thread.push_back(r.cpuPerPoll / threadCpu);
                c.kept.push_back(r.cpuPerPoll / keptCpu);
                c.cpu.push_back(r.cpuPerPoll * 1e6);
                c.polls.push_back(r.polls / seconds);
                c.stall.push_back(r.stallMs);
                c.rss.push_back(r.rssPerFrameKiB);
                curlUs.push_back(curlCpu * 1e6);
                threadUs.push_back(threadCpu * 1e6);
                keptUs.push_back(keptCpu * 1e6);
            }
            std::fprintf(stderr, "bench_frames: round %d of %d done\n", round + 1, rounds);
        }
        std::printf("medians of %d rounds; baseline CPU per GET: libcurl new handle %.1f us, new thread each %.1f us, "
                    "kept connection %.1f us\n",
                    rounds, median(curlUs), median(threadUs), median(keptUs));
        std::printf("%7s %10s %14s %10s %12s %12s %14s %14s\n", "frames", "polls/s", "CPU/poll us", "x curl",
                    "x curl+thr", "x curl kept", "max stall ms", "RSS/frame KiB");
        for (size_t i = 0; i < counts.size(); ++i) {
            const Column& c = columns[i];
            std::printf("%7d %10.0f %14.1f %10.2f %12.2f %12.2f %14.1f %14.1f\n", counts[i], median(c.polls),
                        median(c.cpu), median(c.curl), median(c.thread), median(c.kept), median(c.stall),
                        median(c.rss));
        }
        for (size_t i = 0; i < counts.size(); ++i) {
            const Column& c = columns[i];
            if (counts[i] < 200)
                continue;
            goals.check(QStringLiteral("CPU per poll vs a new-handle GET, %1 frames").arg(counts[i]), median(c.curl),
                        counts[i] == 200 ? 1.2 : 1.0, "x");
            if (counts[i] == 1000)
                goals.check(QStringLiteral("CPU per poll vs a kept-connection GET, %1 frames").arg(counts[i]),
                            median(c.kept), 2.0, "x");
            goals.check(QStringLiteral("longest main-thread stall, %1 frames").arg(counts[i]), median(c.stall), 16,
                        " ms");
            goals.check(QStringLiteral("resident memory per frame, %1 frames").arg(counts[i]), median(c.rss), 100,
                        " KiB");
        }
        std::printf("peak resident memory of the whole process after 500 frames: %.1f MiB\n", peakAt500 / 1024.0);
        std::fflush(stdout);
    }

    shared->sms.store(true);
    if (want("sms")) {
        std::printf("\n200 kept numbers, an SMS at every poll, history off and on, medians of %d rounds\n", rounds);
        std::vector<double> offCpu, onCpu, offStall, onStall;
        for (int round = 0; round < rounds; ++round) {
            const Result off = runFrames(200, shared, seconds);
            QTemporaryDir dir;
            THistoryStore history(dir.filePath(QStringLiteral("history.db")));
            const Result on = runFrames(200, shared, seconds, &history);
            offCpu.push_back(off.cpuPerPoll * 1e6);
            onCpu.push_back(on.cpuPerPoll * 1e6);
            offStall.push_back(off.stallMs);
            onStall.push_back(on.stallMs);
        }
        std::printf("%9s %14s %14s\n", "history", "CPU/poll us", "max stall ms");
        std::printf("%9s %14.1f %14.1f\n", "off", median(offCpu), median(offStall));
        std::printf("%9s %14.1f %14.1f\n", "on", median(onCpu), median(onStall));
        std::printf("history on / off: CPU per poll %.2fx, longest stall %.2fx\n", median(onCpu) / median(offCpu),
                    median(onStall) / std::max(0.001, median(offStall)));
        goals.check(QStringLiteral("200 kept numbers, an SMS at every poll, history off: stall"), median(offStall), 16,
                    " ms");
        goals.check(QStringLiteral("200 kept numbers, an SMS at every poll, history on: stall"), median(onStall), 16,
                    " ms");
        std::fflush(stdout);
    }

    if (want("adding")) {
        std::printf("\nframes added by one answer, longest stall while adding, medians of %d rounds\n", rounds);
        std::vector<double> tenStall, restoredStall;
        for (int round = 0; round < rounds; ++round) {
            tenStall.push_back(stallWhileAdding(10, false));
            restoredStall.push_back(stallWhileAdding(50, true));
        }
        std::printf("%28s %14s\n", "", "max stall ms");
        std::printf("%28s %14.1f\n", "10 numbers in one answer", median(tenStall));
        std::printf("%28s %14.1f\n", "50 restored tasks", median(restoredStall));
        goals.check(QStringLiteral("10 numbers in one answer: stall while adding"), median(tenStall), 16, " ms");
        goals.check(QStringLiteral("50 restored tasks: stall while adding"), median(restoredStall), 16, " ms");
    }
    std::printf("goals: %s\n",
                goals.missed.isEmpty() ? "all met" : qPrintable(QStringLiteral("MISSED ") + goals.missed.join("; ")));

    UserInfo = nullptr;
    SysInfo = nullptr;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    curl_global_cleanup();
    return 0;
}
