// The history file at size: 100 000 tasks with an SMS each. The history window opens and searches (median time
// to its first rows, goal under 50 ms) against a bare sqlite3 query of the same rows; and 50 open tasks restored
// after a sign-in (goal: all frames polling within 1 s).
#include "clientsession.h"
#include "framecode.h"
#include "framemob.h"
#include "frmhistory.h"
#include "historystore.h"
#include "pipeline.h"
#include "serviceclient.h"
#include "session.h"
#include "structutil.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// The service of the pages measured, on the session main() makes.
static TServiceClient* benchClient = nullptr;

namespace {

// Number of finished tasks fill writes once into the store before any timing starts.
constexpr int kTasks = 100'000;
// An odd count, so median picks the true middle of the timed runs.
constexpr int kRuns = 15;
// The project name fill gives each task with n % 40 == 17, so 2 500 of the 100 000 tasks match,
// far more than the 200 rows kept; it matches both through the project and through the SMS text,
// which carries the project name.
const QString kTerm = QStringLiteral("项目17");

// Sorts a copy and takes the element at size / 2: of 15 values the 8th smallest, of an even count
// the upper of the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Writes kTasks finished tasks in start order, one minute apart, so the newest started one minute
// before now and the oldest about 100 000 minutes earlier.
void fill(THistoryStore& store, qint64 now) {
    for (int n = 0; n < kTasks; ++n) {
        THistoryTask task;
        task.key = QStringLiteral("t%1").arg(n);
        // Tasks with n % 3 != 0 belong to demo, two of every three; the rest belong to other.
        task.account = n % 3 ? QStringLiteral("demo") : QStringLiteral("other");
        task.pid = QString::number(1000 + n % 40);
        task.project = QStringLiteral("项目%1").arg(n % 40);
        // Zero-pads n to eight digits after 138, e.g. n = 42 gives 13800000042, so every mobile is
        // distinct.
        task.mobile = QStringLiteral("138%1").arg(n, 8, 10, QLatin1Char('0'));
        task.startedMs = now - qint64(kTasks - n) * 60'000;
        store.TaskStarted(task);
        // Six-digit code 100000 + (n * 7 % 900000), e.g. n = 3 gives 100021; the SMS arrives and
        // the task ends 20 s after its start.
        const QString code = QString::number(100000 + n * 7 % 900000);
        store.SmsReceived(task.key,
                          {task.startedMs + 20'000,
                           QStringLiteral("【%1】您的验证码是 %2，5分钟内有效").arg(task.project, code), code});
        store.TaskEnded(task.key, TTaskOutcome::CodeReceived, task.startedMs + 20'000);
        // Flushes after every 5 000 tasks (n = 4 999, 9 999, ...), 20 times for 100 000, and once
        // more after the loop for any remainder.
        if (n % 5000 == 4999)
            store.Flush();
    }
    store.Flush();
}

// The same rows as the window's search, read with nothing around the query.
double bareQueryMs(const QString& path) {
    // The clock starts before sqlite3_open_v2, so opening the file and preparing the statement are
    // counted along with the steps.
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    // Opened read-only on the same file the store in main holds open.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    // ?1 is bound once and used by all four LIKE tests; the LEFT JOIN keeps tasks without an SMS,
    // and LIMIT 200 keeps only the rows the window shows.
    sqlite3_prepare_v2(db, R"(
SELECT t.account, t.project, t.mobile, t.started, s.at, s.text, s.code, t.outcome
FROM tasks t LEFT JOIN sms s ON s.task = t.key
WHERE t.project LIKE ?1 OR t.mobile LIKE ?1 OR s.code LIKE ?1 OR s.text LIKE ?1
ORDER BY t.started DESC, s.at DESC LIMIT 200)",
                       -1, &stmt, nullptr);
    const QByteArray pattern = (u'%' + kTerm + u'%').toUtf8();
    // SQLITE_TRANSIENT has SQLite copy the pattern bytes before the bind returns.
    sqlite3_bind_text(stmt, 1, pattern.constData(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    int rows = 0;
    // Rows are only counted so an empty result can be reported; no column is read.
    while (sqlite3_step(stmt) == SQLITE_ROW)
        ++rows;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    if (rows == 0)
        std::fprintf(stderr, "bench_history: the bare query found nothing\n");
    return clock.nsecsElapsed() / 1e6;
}

// Times building the window, showing it, typing kTerm into the field named edtsearch and one pass
// of the event loop; the Rows() check comes after the clock is read and is not counted.
double windowMs(THistoryStore& store) {
    QElapsedTimer clock;
    clock.start();
    Tfmhistory window(&store, QString(), nullptr);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("edtsearch"))->setText(kTerm);
    QCoreApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (window.Rows().isEmpty())
        std::fprintf(stderr, "bench_history: the window found nothing\n");
    return ms;
}

// Empty overrides so the pipeline's wait and shared-error calls reach no widget.
class NoWaitView final : public TPipelineView {
public:
    void SetWaitState(bool) override {}
    void SharedErrorArrived() override {}
};

// Sign-in to 50 frames polling: the open tasks read and their frames made, each with its poll timer running.
double restoreMs(const QString& path, qint64 now) {
    // Each round gets its own file from main, so the keys open0 to open49 written here never meet
    // a previous round's.
    THistoryStore store(path);
    for (int n = 0; n < 50; ++n) {
        THistoryTask task;
        task.key = QStringLiteral("open%1").arg(n);
        task.account = QStringLiteral("demo");
        task.pid = QStringLiteral("1001");
        task.project = QStringLiteral("项目1");
        task.mobile = QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
        task.lock = true;
        // Started 60 to 109 s ago, with an SMS 30 s ago and no TaskEnded, so each task stays open
        // for OpenTasks.
        task.startedMs = now - 60'000 - n * 1000;
        store.TaskStarted(task);
        store.SmsReceived(task.key, {now - 30'000, QStringLiteral("您的验证码是 4321"), QStringLiteral("4321")});
    }
    store.Flush();
    NoWaitView view;
    THttpPipeline pipeline(&view);
    QWidget window;
    window.resize(900, 600);
    // Uses benchClient and SysInfo, which main sets before the first call; the page is a child of
    // window and is destroyed with it.
    auto* page = new Tfrmcode(&pipeline, benchClient, SysInfo, &window);
    page->resize(900, 600);
    window.show();
    // Lets the window lay out and paint before the clock starts, so only the restore is timed.
    QCoreApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    page->RestoreTasks(store.OpenTasks(QStringLiteral("demo"), now - TNumberTask::kBudgetMs));
    const QList<Tframemob*> frames = page->Frames();
    // The check runs inside the timed span: all 50 frames must exist and each one's trmget poll
    // timer must be active.
    const bool polling = frames.size() == 50 && std::all_of(frames.begin(), frames.end(), [](Tframemob* f) {
                             return f->findChild<TPollTimer*>(QStringLiteral("trmget"))->isActive();
                         });
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!polling)
        std::fprintf(stderr, "bench_history: not all 50 frames poll\n");
    page->DelAllFrames(TTaskOutcome::Removed);
    // Delivers deferred deletions posted so far while the pipeline and view still exist; both are
    // destroyed when the function returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ms;
}

} // namespace

int main(int argc, char* argv[]) {
    // Keeps a platform the caller has set, otherwise runs offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The temporary folder and every database in it are removed when main returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("history.db"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    THistoryStore store(path);
    QElapsedTimer clock;
    clock.start();
    fill(store, now);
    std::printf("%d tasks written in %.1f s\n", kTasks, clock.elapsed() / 1000.0);

    std::vector<double> bare, window;
    // Bare query and window alternate in each run, so both see the same machine state.
    for (int n = 0; n < kRuns; ++n) {
        bare.push_back(bareQueryMs(path));
        window.push_back(windowMs(store));
    }
    const double bareMs = median(bare);
    const double windowMedian = median(window);
    // The ratio is windowMedian / bareMs: 12 ms against 4 ms prints 3.00x.
    std::printf("search \"%s\", first 200 rows (what the window shows), median of %d: bare sqlite3 %.2f ms, history "
                "window %.2f ms "
                "(%.2fx; goal: under 50 ms)\n",
                qPrintable(kTerm), kRuns, bareMs, windowMedian, windowMedian / bareMs);

    TSession session;
    session.SetHosts({QStringLiteral("127.0.0.1:9")}); // the polls themselves are not measured here
    session.SetSignedIn(QStringLiteral("demo"), QString());
    TServiceClient client(session);
    // benchClient and the globals below must be set before restoreMs runs, and are cleared before
    // the locals they point at are destroyed.
    benchClient = &client;
    UserInfo = &session.Account();
    TSysInfo sys;
    sys.SetGetCodeTime(1);
    SysInfo = &sys;
    BaseUrl = QStringLiteral("http://127.0.0.1:9/"); // the polls themselves are not measured here
    std::vector<double> restore;
    for (int n = 0; n < 5; ++n)
        restore.push_back(restoreMs(dir.filePath(QStringLiteral("restore%1.db").arg(n)), now));
    std::printf("50 open tasks restored to frames polling, median of 5: %.1f ms (goal: under 1000 ms)\n",
                median(restore));
    UserInfo = nullptr;
    SysInfo = nullptr;
    BaseUrl.clear();
    return 0;
}
