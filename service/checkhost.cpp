#include "checkhost.h"

#include "global.h"
#include "httpget.h"
#include "protocol.h"
#include "textcodec.h"
#include "textsplit.h"

#include <new>

namespace {

bool getLines(const QString& url, QStringList& lines, const TTiming& timing, const std::function<bool()>& stop,
              bool* certificateRejected = nullptr, TCertificateProblem* problem = nullptr) {
    THttpOptions options;
    options.connectTimeoutMs = timing.probeConnectMs;
    options.totalTimeoutMs = timing.probeTotalMs;
    options.http10 = true;
    // Some hosts of the service answer browsers only.
    options.userAgent = "Mozilla/5.0 (Windows NT 6.1; rv:2.0) Gecko/20100101 Firefox/4.0";
    options.maxBody = 64 * 1024;
    const THttpResult r = HttpGet(url, options, stop);
    if (certificateRejected)
        *certificateRejected = r.certificateRejected;
    if (problem)
        *problem = r.certificateProblem;
    if (!r.completed)
        return false;
    lines = LineSplit(DecodeText(r.body, CharsetOf(r.contentType)));
    return true;
}

} // namespace

bool HttpGetLines(const QString& url, QStringList& lines, const std::function<bool()>& stop) {
    return getLines(url, lines, Timing(), stop);
}

TCheckHost::TCheckHost(const QString& sUrl, QObject* parent) : QThread(parent), timing(Timing()) {
    SLHost = QString(sUrl).replace(u'|', u' ').simplified().split(u' ', Qt::SkipEmptyParts);
}

TCheckHost::~TCheckHost() {
    requestInterruption();
    wait();
}

void TCheckHost::run() {
    const auto stop = [this] {
        return isInterruptionRequested();
    };
    // Once an https host has been tried, a failure never sends the password in clear to a plain one after it:
    // a network that blocks or spoils TLS must not be able to turn it off.
    bool secure = false;
    for (const QString& host : std::as_const(SLHost)) {
        if (isInterruptionRequested())
            return;
        const bool tls = HostBaseUrl(host).startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        if (secure && !tls)
            continue;
        secure = secure || tls;
        SLData.clear();
        UseHost = host;
        try {
            if (getLines(HostBaseUrl(UseHost) + QStringLiteral("check.txt"), SLData, timing, stop, &CertificateRejected,
                         &CertificateProblem) &&
                !SLData.isEmpty() && SLData.first() == QLatin1String("OK"))
                return;
        } catch (const std::bad_alloc&) {
            // its answer did not fit in memory: passed over like a host that does not answer
            LogSwallowed("host probe");
        }
    }
}
