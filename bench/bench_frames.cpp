// Many task frames polling at once against a loopback service in a child process (every answer "OK": no SMS,
// so every frame keeps polling), with GetCodeTime 1. Per frame count: client CPU time per poll against a bare
// libcurl GET of the same address (new handle each, and new thread each), the longest main-thread stall, and
// resident memory per frame. Then 200 kept numbers that receive an SMS at every poll, with the history file off
// and on: the history must not add to CPU per poll nor to the longest stall. Ratios come from one run, side by side.
#include "framecode.h"
#include "framemob.h"
#include "historystore.h"
#include "pipeline.h"
#include "session.h"
#include "structutil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <curl/curl.h>
#include <httplib.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

namespace {

struct Shared {
    std::atomic<long> requests{0};
    std::atomic<int> port{0};
    std::atomic<bool> sms{false}; // every answer carries an SMS
};

[[noreturn]] void serve(Shared* shared) {
    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(1);
    server.new_task_queue = [] {
        return new httplib::ThreadPool(32);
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

long rssKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

void curlGet(const std::string& url) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
}

// CPU seconds per GET: a new handle each, on this thread or on a new thread each.
double baseline(const std::string& url, int count, bool threadEach) {
    const double start = cpuSeconds();
    for (int n = 0; n < count; ++n) {
        if (threadEach)
            std::thread([&] { curlGet(url); }).join();
        else
            curlGet(url);
    }
    return (cpuSeconds() - start) / count;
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

Result runFrames(int frames, Shared* shared, int seconds, THistoryStore* history = nullptr) {
    NoWaitView view;
    THttpPipeline pipeline(&view);
    QWidget window;
    window.resize(900, 600);
    auto* page = new Tfrmcode(&pipeline, &window);
    page->SetHistory(history);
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

    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(2);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        worst = std::max(worst, now - last - 2'000'000);
        last = now;
    });
    const long requestsBefore = shared->requests.load();
    const double cpuBefore = cpuSeconds();
    clock.start();
    probe.start();
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();
    Result r;
    r.polls = static_cast<double>(shared->requests.load() - requestsBefore);
    r.cpuPerPoll = (cpuSeconds() - cpuBefore) / std::max(1.0, r.polls);
    r.stallMs = worst / 1e6;
    r.rssPerFrameKiB = static_cast<double>(rssKiB() - rssBefore) / frames;
    page->DelAllFrames(TTaskOutcome::Removed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return r;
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

    TUserInfo user;
    user.user = QStringLiteral("demo");
    user.token = QStringLiteral("t");
    UserInfo = &user;
    TSysInfo sys;
    sys.SetGetKey(QStringLiteral("验证码"));
    sys.SetGetCodeTime(1);
    SysInfo = &sys;
    BaseUrl = base;

    const double curlCpu = baseline(url, 500, false);
    const double curlThreadCpu = baseline(url, 500, true);
    std::printf("baseline: libcurl GET %.1f us CPU; with a new thread each %.1f us CPU\n", curlCpu * 1e6,
                curlThreadCpu * 1e6);
    std::printf("%7s %10s %14s %12s %12s %14s %14s\n", "frames", "polls/s", "CPU/poll us", "x curl", "x curl+thr",
                "max stall ms", "RSS/frame KiB");
    const int seconds = 5;
    for (const int frames : {50, 200, 500}) {
        const Result r = runFrames(frames, shared, seconds);
        std::printf("%7d %10.0f %14.1f %12.2f %12.2f %14.1f %14.1f\n", frames, r.polls / seconds, r.cpuPerPoll * 1e6,
                    r.cpuPerPoll / curlCpu, r.cpuPerPoll / curlThreadCpu, r.stallMs, r.rssPerFrameKiB);
        std::fflush(stdout);
    }

    shared->sms.store(true);
    std::printf("\n200 kept numbers, an SMS at every poll: history off, then on\n");
    std::printf("%9s %10s %14s %14s\n", "history", "polls/s", "CPU/poll us", "max stall ms");
    const Result off = runFrames(200, shared, seconds);
    std::printf("%9s %10.0f %14.1f %14.1f\n", "off", off.polls / seconds, off.cpuPerPoll * 1e6, off.stallMs);
    std::fflush(stdout);
    QTemporaryDir dir;
    Result on;
    {
        THistoryStore history(dir.filePath(QStringLiteral("history.db")));
        on = runFrames(200, shared, seconds, &history);
    }
    std::printf("%9s %10.0f %14.1f %14.1f\n", "on", on.polls / seconds, on.cpuPerPoll * 1e6, on.stallMs);
    std::printf("history on / off: CPU per poll %.2fx, longest stall %.2fx (goal: at most 1.1x each)\n",
                on.cpuPerPoll / off.cpuPerPoll, on.stallMs / std::max(0.001, off.stallMs));

    UserInfo = nullptr;
    SysInfo = nullptr;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    curl_global_cleanup();
    return 0;
}
