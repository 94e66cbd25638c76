/*
 * Runs a TGetHttp's request in the shared request engine and turns the engine's result into sRtn
 * and a failure kind. start() registers the request once under doneMutex. requestInterruption()
 * sets stop and cancels the request in the engine if it has started and is not done. Ended() runs
 * on the engine's thread: it emits finished, then sets done and wakes wait(). The destructor
 * relies on wait() so the object outlives that callback.
 */
#include "gethttp.h"

#include "global.h"

#include "protocol.h"
#include "requestengine.h"
#include "textcodec.h"
#include "timing.h"

#include <new>

TGetHttp::TGetHttp(const QString& cmd, const QString& surl, int isleep, QObject* parent)
    : QObject(parent), APICMD(cmd), _surl(surl), _isleep(isleep), connectMs(Timing().requestConnectMs) {}

TGetHttp::~TGetHttp() {
    requestInterruption();
    wait();
}

void TGetHttp::start() {
    std::lock_guard lock(doneMutex);
    if (started)
        return;
    started = true;
    requestId = TRequestEngine::instance().Start(_surl.toUtf8(), _isleep, connectMs,
                                                 [this](const THttpResult& r) { Ended(r); });
    // Covers a requestInterruption() that ran entirely before start(): it found started false and
    // cancelled nothing.
    if (stop)
        TRequestEngine::instance().Cancel(requestId);
}

void TGetHttp::requestInterruption() {
    stop = true;
    std::lock_guard lock(doneMutex);
    if (started && !done)
        TRequestEngine::instance().Cancel(requestId);
}

bool TGetHttp::isFinished() const {
    std::lock_guard lock(doneMutex);
    return done;
}

void TGetHttp::wait() {
    std::unique_lock lock(doneMutex);
    // Returns at once for a request that was never started.
    doneChanged.wait(lock, [this] { return !started || done; });
}

void TGetHttp::Ended(const THttpResult& r) {
    try {
        status = r.status;
        // A stopped request counts as Cancelled even when the engine still brought an answer.
        failure = stop ? THttpFailure::Cancelled : r.Failure();
        if (failure == THttpFailure::None) {
            const QString text = DecodeText(r.body, CharsetOf(r.contentType));
            if (IsServiceAnswer(r.status, r.contentType, text))
                sRtn = text;
            else
                failure = THttpFailure::Unrecognised;
        }
    } catch (const std::bad_alloc&) {
        // a body too large to decode: the request failed, and the engine's thread goes on
        failure = THttpFailure::Other;
        LogSwallowed(qPrintable(QStringLiteral("request ") + APICMD));
        sRtn.clear();
    }
    Q_EMIT finished();
    // Last touch of this object: once done is seen, the owner may free it.
    std::lock_guard lock(doneMutex);
    // Set only after the emit, so an owner that frees the object on done never frees it while it
    // is still in use.
    done = true;
    doneChanged.notify_all();
}
