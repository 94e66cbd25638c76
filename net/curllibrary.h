#pragma once

#include "httpresult.h"

#include <curl/curl.h>

// The libcurl functions the client calls, opened on first use. Linked, libcurl and the thirty-odd libraries it
// needs would all load before the login window could paint; opened here, they load on the thread of the first
// request (the host probe) while the window is being built.
struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_timeout) multi_timeout;
};

// Opened (RuntimeLibrary) and initialised (curl_global_init) once, from any thread.
const CurlLibrary& Curl();

// The options every GET of the client sets: the address, http or https (certificates checked against the system's
// authorities and the one of SetCaFile), no signals, the connect limit, and where the body goes.
void SetGetOptions(CURL* curl, const char* url, long connectMs, curl_write_callback write, void* writeData);
// A transfer that ended well: its status and declared content type, with the body received, into result.
void ReadCompleted(CURL* curl, QByteArray body, THttpResult& result);
// Why a transfer ended as it did (code), into result: the failure and, for a certificate refused, the cause.
void ReadFailure(CURL* curl, CURLcode code, THttpResult& result);
