#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// One HTTP GET with libcurl, on the calling thread. The service's requests are plain http only.
struct THttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 0; // 0: no limit
    bool http10 = false;
    QByteArray userAgent;
    qint64 maxBody = 16 * 1024 * 1024;
    long stallTimeoutSec = 0;     // 0: none; a transfer that receives nothing for this long fails
    bool followRedirects = false; // to http addresses only
    // Takes the body as it arrives instead of THttpResult::body (maxBody does not apply); false aborts.
    std::function<bool(const char* data, qsizetype size)> sink;
    // The bytes received so far and the expected total (0 when unknown), after each block received.
    std::function<void(qint64 received, qint64 total)> progress;
};

struct THttpResult {
    bool completed = false; // the exchange finished, whatever the status
    long status = 0;
    QByteArray body;
    QByteArray contentType;

    // The exchange finished with a 2xx status: anything else is a failed request.
    bool Succeeded() const { return completed && status >= 200 && status < 300; }
};

// stop, when given, is polled while the request runs; returning true aborts it (completed stays false).
THttpResult HttpGet(const QString& url, const THttpOptions& options, const std::function<bool()>& stop = {});
