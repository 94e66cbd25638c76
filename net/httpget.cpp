/*
 * Runs one blocking GET through libcurl's easy interface and returns the outcome as a THttpResult.
 * HttpGet sets up a fresh handle and points the write and progress callbacks at a Transfer on its
 * stack. The Transfer holds the handle, the body so far, and the caller's options and stop test.
 * The callbacks cut the transfer short by returning 0 or 1, and ReadFailure maps the resulting
 * code.
 */
#include "httpget.h"

#include "curllibrary.h"

namespace {

struct Transfer {
    CURL* curl = nullptr;
    QByteArray body;
    qint64 received = 0;
    const THttpOptions* options = nullptr;
    const std::function<bool()>* stop = nullptr;
};

size_t takeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->options->progress) {
        // Once per block received, as the work events of other HTTP clients come.
        t->received += static_cast<qint64>(n);
        curl_off_t total = -1;
        Curl().easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        // Without a Content-Length, libcurl leaves -1, and the total is passed on as 0.
        t->options->progress(t->received, total > 0 ? total : 0);
    }
    if (t->options->sink)
        return t->options->sink(data, static_cast<qsizetype>(n)) ? n : 0;
    // Returning fewer bytes than given makes libcurl fail with a write error (Other). For example,
    // with maxBody 1000 and 900 bytes held, a 200-byte block makes 1100 > 1000 and is refused.
    if (t->body.size() + static_cast<qint64>(n) > t->options->maxBody)
        return 0; // an answer this large is no answer of the service
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

size_t writeBody(char* data, size_t size, size_t count, void* user) noexcept {
    // Called from libcurl's C code, which an exception must not cross: what fails here fails the transfer.
    try {
        return takeBody(data, size, count, user);
    } catch (const std::exception&) {
        return 0;
    }
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // When the stop test returns true, this returns 1. libcurl then aborts with
    // CURLE_ABORTED_BY_CALLBACK, which is reported as Cancelled.
    return (*t->stop && (*t->stop)()) ? 1 : 0;
}

} // namespace

THttpResult HttpGet(const QString& url, const THttpOptions& options, const std::function<bool()>& stop) {
    THttpResult result;
    CURL* curl = Curl().easy_init();
    // Without a handle, the default result is returned and nothing is sent.
    if (!curl)
        return result;
    Transfer transfer;
    transfer.curl = curl;
    transfer.options = &options;
    transfer.stop = &stop;
    const QByteArray address = url.toUtf8();
    SetGetOptions(curl, address.constData(), options.connectTimeoutMs, &writeBody, &transfer);
    if (options.totalTimeoutMs > 0)
        Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    if (options.http10)
        Curl().easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    if (!options.userAgent.isEmpty())
        Curl().easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.constData());
    if (options.stallTimeoutSec > 0) {
        // libcurl ends the transfer as timed out once it has moved less than one byte a second for
        // stallTimeoutSec seconds.
        Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSec);
    }
    if (options.followRedirects) {
        Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
        // A secure address never leads on to a plain one.
        const bool secure = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    }
    // With a sink, libcurl may hand the body over in blocks of up to 256 KiB.
    if (options.sink)
        Curl().easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback runs only when a stop test was given.
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, stop ? 0L : 1L);

    const CURLcode code = Curl().easy_perform(curl);
    if (code == CURLE_OK)
        ReadCompleted(curl, std::move(transfer.body), result);
    // This is reached on success too, where CURLE_OK leaves failure as None.
    ReadFailure(curl, code, result);
    Curl().easy_cleanup(curl);
    return result;
}
