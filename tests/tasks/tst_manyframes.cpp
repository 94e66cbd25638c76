#include "clientsession.h"
#include "clockstep.h"
#include "framemob.h"
#include "recordingplatform.h"
#include "session.h"
#include "sessionscope.h"
#include "structutil.h"

#include <httplib.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

const QString kPoll = QStringLiteral("getVcodeAndHoldMobilenum");

QString mobileOf(int n) {
    return QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
}

// The SMS a number receives: its own code, so that an answer handed to the wrong frame shows.
QString smsOf(const QString& mobile) {
    return QStringLiteral("验证码") + mobile.right(6);
}

// A loopback service whose connections stay open between requests, as the real one's do. Each number's poll
// answers "no SMS yet" a number of times the test chose, then its SMS; answers take a random few milliseconds,
// so that requests out together end in random order. It records how many polls of a number were ever out at
// once.
class PollingService {
public:
    explicit PollingService(int port = 0) {
        server.set_tcp_nodelay(true);
        server.set_keep_alive_timeout(1); // an idle connection holds up the server's end no longer than that
        // A thread for each frame's kept connection: the test's clock fires their polls together.
        server.new_task_queue = [] {
            return new httplib::ThreadPool(256);
        };
        server.Get("/http.aspx", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
        thread = std::thread([this] { server.listen_after_bind(); });
    }
    ~PollingService() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        server.stop();
        thread.join();
    }

    int port() const { return bound; }

    void Script(const QString& mobile, int emptyAnswers) {
        std::lock_guard lock(mutex);
        empties[mobile] = emptyAnswers;
    }
    int Polls(const QString& mobile) const {
        std::lock_guard lock(mutex);
        return polls.value(mobile);
    }
    int MostOutstanding() const {
        std::lock_guard lock(mutex);
        return mostOutstanding;
    }

private:
    void Answer(const httplib::Request& req, httplib::Response& res) {
        const QString mobile = QString::fromStdString(req.get_param_value("mobile"));
        std::unique_lock lock(mutex);
        const int out = ++outstanding[mobile];
        mostOutstanding = std::max(mostOutstanding, out);
        ++polls[mobile];
        wake.wait_for(lock, std::chrono::milliseconds(QRandomGenerator::global()->bounded(20)),
                      [this] { return stopping; });
        int& left = empties[mobile];
        const QString body = left > 0 ? QStringLiteral("OK") : QStringLiteral("OK|") + smsOf(mobile);
        if (left > 0)
            --left;
        --outstanding[mobile];
        res.set_content(body.toStdString(), "text/plain; charset=utf-8");
    }

    httplib::Server server;
    std::thread thread;
    int bound = -1;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    QHash<QString, int> empties;
    QHash<QString, int> polls;
    QHash<QString, int> outstanding;
    int mostOutstanding = 0;
};

} // namespace

// Hundreds of task frames polling one loopback service at once through the shared request engine.
class TestManyFrames : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void ownAnswersInRandomOrder();
    void serviceRestart();

private:
    void startSession(int port);
    void makeFrames(int count);
    static QString memoOf(Tframemob* frame) {
        return frame->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText();
    }
    static QString lblgetOf(Tframemob* frame) { return frame->findChild<QLabel*>(QStringLiteral("lblget"))->text(); }
    bool allReceived() const {
        return std::all_of(frames.cbegin(), frames.cend(),
                           [](Tframemob* f) { return memoOf(f) == smsOf(f->Mobile()); });
    }

    std::unique_ptr<TTimingScope> timing;
    std::unique_ptr<RecordingPlatform> platform;
    std::unique_ptr<SessionScope> session;
    std::unique_ptr<QScrollArea> window;
    QList<Tframemob*> frames;
    std::unique_ptr<TSession> account;
    std::unique_ptr<TServiceClient> client;
    TSysInfo sys;
};

void TestManyFrames::init() {
    timing = std::make_unique<TTimingScope>(FastTiming());
    platform = std::make_unique<RecordingPlatform>();
    sys = TSysInfo();
    sys.SetGetKey(QStringLiteral("验证码"));
    sys.SetGetCodeTime(1);
    window = std::make_unique<QScrollArea>();
    window->setWidgetResizable(true);
    window->setWidget(new QWidget);
    new QVBoxLayout(window->widget());
    window->resize(700, 400);
    window->show();
}

void TestManyFrames::cleanup() {
    frames.clear();
    window.reset(); // the frames give up their requests
    session.reset();
    client.reset();
    account.reset();
    platform.reset();
    timing.reset();
}

void TestManyFrames::startSession(int port) {
    account = std::make_unique<TSession>();
    account->SetHosts({QStringLiteral("127.0.0.1:%1").arg(port)});
    account->SetSignedIn(QStringLiteral("demo"), QStringLiteral("t"));
    client = std::make_unique<TServiceClient>(*account);
    session = std::make_unique<SessionScope>(&account->Account(), account->BaseUrl(), &sys);
}

void TestManyFrames::makeFrames(int count) {
    for (int n = 0; n < count; ++n) {
        THistoryTask spec;
        spec.pid = QStringLiteral("1001");
        spec.mobile = mobileOf(n);
        auto* task = new TNumberTask(*client, spec, &sys);
        auto* frame = new Tframemob(task, window->widget());
        window->widget()->layout()->addWidget(frame);
        frames.append(frame);
        task->Start();
    }
}

void TestManyFrames::ownAnswersInRandomOrder() {
    PollingService service;
    QVERIFY(service.port() > 0);
    startSession(service.port());
    const int count = 200;
    QHash<QString, int> empties;
    for (int n = 0; n < count; ++n) {
        empties[mobileOf(n)] = n % 3; // some frames get their SMS at once, others after one or two empty polls
        service.Script(mobileOf(n), n % 3);
    }
    makeFrames(count);
    QVERIFY(StepClockUntil(*platform, [this] { return allReceived(); }));
    for (Tframemob* frame : std::as_const(frames)) {
        QCOMPARE(memoOf(frame), smsOf(frame->Mobile()));
        const QString mobile = frame->Mobile();
        QCOMPARE(lblgetOf(frame), QStringLiteral("已获取"));
        QCOMPARE(service.Polls(mobile), empties[mobile] + 1); // the SMS ends the polling
        const QLabel* code = frame->findChild<QLabel*>(QStringLiteral("code1"));
        QVERIFY(code);
        QCOMPARE(code->text(), mobile.right(6) + QStringLiteral("  "));
        QVERIFY(!frame->findChild<QLabel*>(QStringLiteral("code2")));
    }
    QCOMPARE(service.MostOutstanding(), 1); // never two polls of one frame out at once
}

void TestManyFrames::serviceRestart() {
    const int count = 100;
    auto service = std::make_unique<PollingService>();
    const int port = service->port();
    QVERIFY(port > 0);
    startSession(port);
    for (int n = 0; n < count; ++n)
        service->Script(mobileOf(n), 1000); // no SMS while the first service runs
    makeFrames(count);
    QVERIFY(StepClockUntil(*platform, [&] {
        return std::all_of(frames.cbegin(), frames.cend(),
                           [&](Tframemob* f) { return service->Polls(f->Mobile()) >= 2; });
    }));

    // The service goes away: the connections the engine keeps are dead, and every poll fails for a while.
    service.reset();
    // Counted by the tasks, not read from the labels: requests that failed as the service went may already have
    // put the "unreachable" text up, which then stays.
    QHash<Tframemob*, int> before;
    for (Tframemob* frame : std::as_const(frames))
        before[frame] = frame->Task()->PollCount();
    QVERIFY(StepClockUntil(*platform, [&] { // each tried again while nothing answered
        return std::all_of(frames.cbegin(), frames.cend(),
                           [&](Tframemob* f) { return f->Task()->PollCount() > before[f]; });
    }));
    // The frames say so as soon as a few polls have failed: a few more intervals, that every one of them has
    // met the dead connections before the service comes back.
    for (int n = 0; n < 3; ++n)
        QVERIFY(StepClock(*platform, 1000));
    for (Tframemob* frame : std::as_const(frames))
        QCOMPARE(lblgetOf(frame), QStringLiteral("无法连接服务器，正在重试…"));

    service = std::make_unique<PollingService>(port);
    QCOMPARE(service->port(), port);
    QVERIFY(StepClockUntil(*platform, [this] { return allReceived(); }));
    for (Tframemob* frame : std::as_const(frames))
        QCOMPARE(service->Polls(frame->Mobile()), 1);
}

QTEST_MAIN(TestManyFrames)
#include "tst_manyframes.moc"
