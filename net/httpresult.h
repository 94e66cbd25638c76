#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// What a GET asks for and what it brings back, shared by the single GET and the request engine.
struct THttpOptions {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 0; // 0: no limit
    bool http10 = false;
    QByteArray userAgent;
    qint64 maxBody = 16 * 1024 * 1024;
    long stallTimeoutSec = 0;     // 0: none; a transfer that receives nothing for this long fails
    bool followRedirects = false; // never from https to http
    // Takes the body as it arrives instead of THttpResult::body (maxBody does not apply); false aborts.
    std::function<bool(const char* data, qsizetype size)> sink;
    // The bytes received so far and the expected total (0 when unknown), after each block received.
    std::function<void(qint64 received, qint64 total)> progress;
};

// Why a host's certificate was refused, as far as the check tells.
enum class TCertificateProblem { None, UnknownAuthority, WrongName, Expired };

struct THttpResult {
    bool completed = false; // the exchange finished, whatever the status
    long status = 0;
    QByteArray body;
    QByteArray contentType;
    bool certificateRejected = false;                                   // the host's certificate could not be verified
    TCertificateProblem certificateProblem = TCertificateProblem::None; // why, when it was

    // The exchange finished with a 2xx status: anything else is a failed request.
    bool Succeeded() const { return completed && status >= 200 && status < 300; }
};

// An extra certificate authority file (PEM) for a self-hosted service, beside the system's; empty for none. Set
// it before the first request: requests of every thread read it.
void SetCaFile(const QString& path);
