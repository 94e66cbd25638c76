// Pipeline cost: ExecCMD until the answer's handler has run, against a bare libcurl GET (a new handle each
// time) of the same address, on one loopback server, measured side by side in this run.
#include "pipeline.h"
#include "session.h"

#include "median.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <curl/curl.h>
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Empty overrides so the pipeline drives no widgets.
class NoView final : public TPipelineView {
public:
    void SetWaitState(bool) override {}
    void SharedErrorArrived() override {}
};

// libcurl write callback: returning size * count tells libcurl every byte was taken, and the body
// is dropped.
size_t discard(char*, size_t size, size_t count, void*) {
    return size * count;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // At least 10 rounds, default 2000; measuring runs in blocks of 50, so 2000 gives 40 blocks
    // and 2 000 samples of each, and a count that is not a multiple of 50 is rounded down.
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    httplib::Server server;
    server.set_tcp_nodelay(true);
    server.Get("/http.aspx", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("demo;0;100.00;10", "text/plain; charset=utf-8");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    // Spins until the server thread is listening, so the warm-up's first request is not refused.
    while (!server.is_running())
        std::this_thread::yield();

    TUserInfo user;
    user.user = QStringLiteral("demo");
    user.token = QStringLiteral("0123456789abcdef");
    UserInfo = &user;
    BaseUrl = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    // The bare GET fetches the address ActionUrl builds from the same base, user and token the
    // pipeline is given.
    const QByteArray address = ActionUrl(BaseUrl, QStringLiteral("getUserInfos"), user.user, user.token, {}).toUtf8();

    NoView view;
    THttpPipeline pipeline(&view);
    QEventLoop loop;
    int handled = 0;
    // The handler quits the loop that piped blocks in, so each piped sample ends only once the
    // answer's handler has run.
    pipeline.Route(QStringLiteral("getUserInfos"), [&](const QString&) {
        ++handled;
        loop.quit();
    });

    curl_global_init(CURL_GLOBAL_DEFAULT);
    // A new easy handle per call, so each bare sample includes connecting; the connect timeout
    // caps a stalled call at 5 s.
    const auto bare = [&] {
        CURL* curl = curl_easy_init();
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
        curl_easy_perform(curl);
        curl_easy_cleanup(curl);
    };
    const auto piped = [&] {
        pipeline.ExecCMD(QStringLiteral("getUserInfos"), {});
        loop.exec();
    };

    // Warm up both, then alternate blocks so that both see the same machine.
    for (int i = 0; i < 50; ++i) {
        bare();
        piped();
    }
    std::vector<double> bareUs, pipeUs;
    QElapsedTimer timer;
    // Blocks of 50 bare requests, then 50 piped ones, alternate.
    for (int block = 0; block < rounds / 50; ++block) {
        for (int i = 0; i < 50; ++i) {
            timer.start();
            bare();
            bareUs.push_back(timer.nsecsElapsed() / 1000.0);
        }
        for (int i = 0; i < 50; ++i) {
            timer.start();
            piped();
            pipeUs.push_back(timer.nsecsElapsed() / 1000.0);
        }
    }
    const double b = median(bareUs);
    const double p = median(pipeUs);
    std::printf("pipeline: %d requests each; median bare libcurl GET %.1f us, ExecCMD to handler %.1f us; "
                "ratio %.2fx (goal <= 1.3x)\n",
                int(bareUs.size()), b, p, p / b);

    UserInfo = nullptr;
    server.stop();
    serving.join();
    // Exits 1 if the handler never ran.
    return handled > 0 ? 0 : 1;
}
