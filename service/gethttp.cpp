#include "gethttp.h"

#include "global.h"

#include "httpget.h"
#include "protocol.h"
#include "textcodec.h"
#include "timing.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>

namespace {

// Kept threads for the requests. Requests that hang (a silent service) each hold one, so there are many.
QThreadPool& requestThreads() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(256);
        p->setExpiryTimeout(60000);
        return p;
    }();
    return *pool;
}

} // namespace

TGetHttp::TGetHttp(const QString& cmd, const QString& surl, int isleep, QObject* parent)
    : QObject(parent), APICMD(cmd), _surl(surl), _isleep(isleep), connectMs(Timing().requestConnectMs) {}

TGetHttp::~TGetHttp() {
    requestInterruption();
    wait();
}

void TGetHttp::start() {
    {
        std::lock_guard lock(doneMutex);
        if (started)
            return;
        started = true;
    }
    requestThreads().start([this] {
        Execute();
        Q_EMIT finished();
        // Last touch of this object: once done is seen, the owner may free it.
        std::lock_guard lock(doneMutex);
        done = true;
        doneChanged.notify_all();
    });
}

bool TGetHttp::isFinished() const {
    std::lock_guard lock(doneMutex);
    return done;
}

void TGetHttp::wait() {
    std::unique_lock lock(doneMutex);
    doneChanged.wait(lock, [this] { return !started || done; });
}

void TGetHttp::Execute() {
    try {
        if (_isleep > 0) {
            const QDeadlineTimer until(_isleep);
            while (!until.hasExpired() && !isInterruptionRequested())
                QThread::msleep(std::min<qint64>(50, until.remainingTime()));
        }
        THttpOptions options;
        options.connectTimeoutMs = connectMs;
        options.reuseConnections = true;
        const THttpResult r = HttpGet(_surl, options, [this] { return isInterruptionRequested(); });
        if (!r.completed)
            return;
        const QString text = DecodeText(r.body, CharsetOf(r.contentType));
        if (IsServiceAnswer(r.status, r.contentType, text))
            sRtn = text;
    } catch (...) {
        LogSwallowed(qPrintable(QStringLiteral("request ") + APICMD));
        sRtn.clear(); // errors stay on the worker thread; the empty answer says the request failed
    }
}
