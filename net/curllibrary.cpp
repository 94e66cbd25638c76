/*
 * Loads libcurl at run time into one shared table of function pointers. It also holds the helpers
 * every GET shares: setting a handle's options, reading a finished transfer into a THttpResult,
 * and mapping libcurl codes to the client's failures. Curl() builds the table once. SetCaFile must
 * run before the first request, because SetGetOptions reads the path from request threads with no
 * lock.
 */
#include "curllibrary.h"

#include "runtimelibrary.h"

#include <QFile>

namespace {

QByteArray caFile; // written before the first request, read by all

CurlLibrary open() {
    RuntimeLibrary library("libcurl.so.4");
    CurlLibrary curl{};
    library.Resolve(curl.global_init, "curl_global_init");
    library.Resolve(curl.easy_init, "curl_easy_init");
    library.Resolve(curl.easy_setopt, "curl_easy_setopt");
    library.Resolve(curl.easy_getinfo, "curl_easy_getinfo");
    library.Resolve(curl.easy_perform, "curl_easy_perform");
    library.Resolve(curl.easy_reset, "curl_easy_reset");
    library.Resolve(curl.easy_cleanup, "curl_easy_cleanup");
    library.Resolve(curl.multi_init, "curl_multi_init");
    library.Resolve(curl.multi_setopt, "curl_multi_setopt");
    library.Resolve(curl.multi_add_handle, "curl_multi_add_handle");
    library.Resolve(curl.multi_remove_handle, "curl_multi_remove_handle");
    library.Resolve(curl.multi_perform, "curl_multi_perform");
    library.Resolve(curl.multi_info_read, "curl_multi_info_read");
    library.Resolve(curl.multi_poll, "curl_multi_poll");
    library.Resolve(curl.multi_wakeup, "curl_multi_wakeup");
    library.Resolve(curl.multi_timeout, "curl_multi_timeout");
    // curl_global_init runs inside the one-time static initialisation of Curl(), so it happens
    // once, before any handle exists.
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return curl;
}

} // namespace

const CurlLibrary& Curl() {
    static const CurlLibrary curl = open(); // the library stays open to the process end
    return curl;
}

void SetCaFile(const QString& path) {
    // QFile::encodeName gives the path in the platform's file-name encoding, the form libcurl
    // opens.
    caFile = QFile::encodeName(path);
}

void SetGetOptions(CURL* curl, const char* url, long connectMs, curl_write_callback write, void* writeData) {
    Curl().easy_setopt(curl, CURLOPT_URL, url);
    // Only http and https may be used, whatever scheme the address names.
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // With an authority file of its own the system's stay trusted too: their folder (CAPATH) is still searched.
    if (!caFile.isEmpty())
        Curl().easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    // NOSIGNAL keeps libcurl from using signals, for its timeouts too. This matters because
    // requests run on threads other than the main one.
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, write);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, writeData);
}

void ReadCompleted(CURL* curl, QByteArray body, THttpResult& result) {
    result.completed = true;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* type = nullptr;
    // The content-type pointer belongs to the handle, so it is copied here, before the handle is
    // cleaned up. A response without a Content-Type leaves contentType as it was.
    if (Curl().easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        result.contentType = type;
    result.body = std::move(body);
}

void ReadFailure(CURL* curl, CURLcode code, THttpResult& result) {
    // CURLE_OK gives None and returns at once, so this can be called after every transfer.
    result.failure = HttpFailureOf(code);
    if (code != CURLE_PEER_FAILED_VERIFICATION)
        return;
    // The chain's verdict (an X509_V_ERR_* number). libcurl checks the host's name itself once the chain has
    // verified, and then leaves 1 (or 0) there; 62 is the name refused by the TLS library.
    long verdict = 0;
    Curl().easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verdict);
    // A verdict of 9 or 10 maps to Expired. Any other number than those named maps to
    // UnknownAuthority.
    result.certificateProblem = verdict == 0 || verdict == 1 || verdict == 62 ? TCertificateProblem::WrongName
                                : verdict == 9 || verdict == 10               ? TCertificateProblem::Expired
                                                                              : TCertificateProblem::UnknownAuthority;
}

THttpFailure HttpFailureOf(int curlCode) {
    switch (curlCode) {
    case CURLE_OK:
        return THttpFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return THttpFailure::CannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return THttpFailure::TimedOut;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return THttpFailure::Certificate;
    case CURLE_ABORTED_BY_CALLBACK:
        return THttpFailure::Cancelled;
    // Any other code counts as Other, including a write refused by the body callback.
    default:
        return THttpFailure::Other;
    }
}
