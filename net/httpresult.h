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
// Why a GET brought back no answer: the user is told the cause, not only that it failed.
enum class THttpFailure {
    None,          // an answer came (its status may still be no success: see THttpResult::Failure)
    CannotConnect, // refused, no route, the name did not resolve
    TimedOut,      // no connection or no answer within the limit
    Certificate,   // the host's certificate could not be verified
    HttpStatus,    // an answer came with a status other than 2xx
    Unrecognised,  // an answer came that is not what was asked for (its reader decides: a portal's page, say)
    Cancelled,     // given up by its owner
    Other,         // any other broken exchange
};

struct THttpResult {
    bool completed = false; // the exchange finished, whatever the status
    long status = 0;
    QByteArray body;
    QByteArray contentType;
    TCertificateProblem certificateProblem = TCertificateProblem::None; // why, when failure is Certificate
    THttpFailure failure = THttpFailure::None;                          // set when the exchange did not finish

    // The exchange finished with a 2xx status: anything else is a failed request.
    bool Succeeded() const { return completed && status >= 200 && status < 300; }
    // Why it is a failed request, or None for a success.
    THttpFailure Failure() const {
        if (!completed)
            return failure == THttpFailure::None ? THttpFailure::Other : failure;
        return Succeeded() ? THttpFailure::None : THttpFailure::HttpStatus;
    }
};

// The failure of an exchange that did not finish, from libcurl's result code (a CURLcode).
THttpFailure HttpFailureOf(int curlCode);

// An extra certificate authority file (PEM) for a self-hosted service, beside the system's; empty for none. Set
// it before the first request: requests of every thread read it.
void SetCaFile(const QString& path);
