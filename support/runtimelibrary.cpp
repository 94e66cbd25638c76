#include "runtimelibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// A library's own dependencies are searched before the program's: otherwise every symbol that a dependency of,
// say, libcurl needs is looked up through the program's fifty libraries first, which doubles the time libcurl
// takes to open. The sanitizers' interceptors must be found first, so their builds keep the usual order.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

} // namespace

RuntimeLibrary::RuntimeLibrary(const char* soname, IfMissing ifMissing)
    : soname(soname), ifMissing(ifMissing), handle(dlopen(soname, kOpenFlags)) {
    if (!handle)
        Fail(dlerror());
}

void* RuntimeLibrary::Symbol(const char* name) {
    if (!handle)
        return nullptr;
    void* symbol = dlsym(handle, name);
    if (!symbol)
        Fail(dlerror());
    return symbol;
}

void RuntimeLibrary::Fail(const char* reason) {
    const std::string text = std::string(soname) + ": " + (reason ? reason : "cannot be loaded");
    if (ifMissing == IfMissing::Report) {
        if (error.empty())
            error = text;
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    std::_Exit(127); // other threads may be running: no exit handlers
}
