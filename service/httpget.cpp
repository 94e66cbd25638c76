/*
 * Performs one blocking GET through libcurl, set up from THttpOptions. A Transfer on the stack
 * ties together the easy handle, the options, the stop function and the growing body. writeBody
 * and progress receive it as libcurl's user pointer. The body goes either to options.sink or into
 * Transfer::body, up to maxBody. A false sink, an oversized body or a true stop() aborts the
 * transfer, so completed stays false. The result is filled only on CURLE_OK, and once created the
 * handle is freed on every path.
 */
#include "httpget.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// call_once keeps the global init to a single run even when HttpGet is first called from several
// threads at once.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    CURL* curl = nullptr;
    QByteArray body;
    qint64 received = 0;
    const THttpOptions* options = nullptr;
    const std::function<bool()>* stop = nullptr;
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The byte count of this block; libcurl treats any other return value as a write error and
    // aborts.
    const size_t n = size * count;
    if (t->options->progress) {
        // Once per block received, as the work events of other HTTP clients come.
        t->received += static_cast<qint64>(n);
        // Stays -1 when the server sent no length, and is then passed on as 0: 4096 bytes received
        // with no length gives progress(4096, 0).
        curl_off_t total = -1;
        curl_easy_getinfo(t->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
        t->options->progress(t->received, total > 0 ? total : 0);
    }
    if (t->options->sink)
        return t->options->sink(data, static_cast<qsizetype>(n)) ? n : 0;
    // With maxBody 16 MiB, a body 100 bytes short of it and a 200-byte block, this returns 0 and
    // libcurl aborts the transfer.
    if (t->body.size() + static_cast<qint64>(n) > t->options->maxBody)
        return 0; // an answer this large is no answer of the service
    t->body.append(data, static_cast<qsizetype>(n));
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero return aborts the transfer; the pointer is always set, but the function it points
    // to may be empty.
    return (*t->stop && (*t->stop)()) ? 1 : 0;
}

} // namespace

THttpResult HttpGet(const QString& url, const THttpOptions& options, const std::function<bool()>& stop) {
    THttpResult result;
    globalInit();
    CURL* curl = curl_easy_init();
    if (!curl)
        return result;
    Transfer transfer;
    transfer.curl = curl;
    transfer.options = &options;
    transfer.stop = &stop;
    const QByteArray address = url.toUtf8();
    curl_easy_setopt(curl, CURLOPT_URL, address.constData());
    // Only the http scheme is allowed, so an https address fails without connecting.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for its time-outs, as a multi-threaded program needs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
    if (options.totalTimeoutMs > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
    if (options.http10)
        curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    if (!options.userAgent.isEmpty())
        curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.constData());
    if (options.stallTimeoutSec > 0) {
        // A rate below 1 byte per second, held for stallTimeoutSec seconds, aborts the transfer.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.stallTimeoutSec);
    }
    if (options.followRedirects) {
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 15L);
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http");
    }
    // Asks for larger receive blocks, so the sink gets fewer, bigger calls.
    if (options.sink)
        curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    // The progress callback runs only when a stop function was given.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, stop ? 0L : 1L);

    if (curl_easy_perform(curl) == CURLE_OK) {
        result.completed = true;
        // Read for any status: a 404 still gives completed true with status 404.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
        char* type = nullptr;
        // The string belongs to the handle, so it is copied into contentType before cleanup.
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            result.contentType = type;
        result.body = std::move(transfer.body);
    }
    curl_easy_cleanup(curl);
    return result;
}
