#include "gethttp.h"

#include "httpget.h"
#include "textcodec.h"

#include <QDeadlineTimer>

TGetHttp::TGetHttp(const QString& cmd, const QString& surl, int isleep, QObject* parent)
    : QThread(parent), APICMD(cmd), _surl(surl), _isleep(isleep) {}

TGetHttp::~TGetHttp() {
    requestInterruption();
    wait();
}

void TGetHttp::run() {
    try {
        if (_isleep > 0) {
            const QDeadlineTimer until(_isleep);
            while (!until.hasExpired() && !isInterruptionRequested())
                msleep(std::min<qint64>(50, until.remainingTime()));
        }
        THttpOptions options;
        options.connectTimeoutMs = 5000;
        options.reuseConnections = true;
        const THttpResult r = HttpGet(_surl, options, [this] { return isInterruptionRequested(); });
        if (r.completed && r.status < 400)
            sRtn = DecodeText(r.body, CharsetOf(r.contentType));
    } catch (...) {
        sRtn.clear(); // errors stay on this thread; the empty answer says the request failed
    }
}
