/*
 * Loads libcurl at run time by its soname and fills a table of function pointers, so the program
 * links no curl symbols. Curl() builds that table on its first call and hands the same table to
 * every later call. open() resolves all the listed functions and then calls global_init. A missing
 * library or symbol prints dlerror() to stderr and ends the process with status 127, so callers
 * never get a partly filled table.
 */
#include "curllibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr char kSoname[] = "libcurl.so.4";

// F is deduced from the field being filled, so the dlsym result is cast to exactly that field's
// pointer type.
template <typename F> void resolve(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function) {
        std::fprintf(stderr, "%s: %s\n", kSoname, dlerror());
        // _Exit skips atexit handlers and static destructors.
        std::_Exit(127);
    }
}

CurlLibrary open() {
    // RTLD_NOW resolves every symbol while loading; RTLD_LOCAL keeps the library's symbols from
    // serving libraries loaded later.
    void* library = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "%s\n", dlerror());
        std::_Exit(127);
    }
    CurlLibrary curl{};
    resolve(library, curl.global_init, "curl_global_init");
    resolve(library, curl.easy_init, "curl_easy_init");
    resolve(library, curl.easy_setopt, "curl_easy_setopt");
    resolve(library, curl.easy_getinfo, "curl_easy_getinfo");
    resolve(library, curl.easy_perform, "curl_easy_perform");
    resolve(library, curl.easy_reset, "curl_easy_reset");
    resolve(library, curl.easy_cleanup, "curl_easy_cleanup");
    resolve(library, curl.multi_init, "curl_multi_init");
    resolve(library, curl.multi_setopt, "curl_multi_setopt");
    resolve(library, curl.multi_add_handle, "curl_multi_add_handle");
    resolve(library, curl.multi_remove_handle, "curl_multi_remove_handle");
    resolve(library, curl.multi_perform, "curl_multi_perform");
    resolve(library, curl.multi_info_read, "curl_multi_info_read");
    resolve(library, curl.multi_poll, "curl_multi_poll");
    resolve(library, curl.multi_wakeup, "curl_multi_wakeup");
    resolve(library, curl.multi_timeout, "curl_multi_timeout");
    // Runs only after every symbol resolved, and only once, since open() runs once.
    curl.global_init(CURL_GLOBAL_DEFAULT);
    return curl;
}

} // namespace

const CurlLibrary& Curl() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const CurlLibrary curl = open(); // the library stays open to the process end
    return curl;
}
