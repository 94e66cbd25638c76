#include "runtimelibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* soname, const char* reason) {
    std::fprintf(stderr, "%s: %s\n", soname, reason ? reason : "cannot be loaded");
    std::_Exit(127); // other threads may be running: no exit handlers
}

} // namespace

RuntimeLibrary::RuntimeLibrary(const char* soname) : soname(soname), handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle)
        fail(soname, dlerror());
}

void* RuntimeLibrary::Symbol(const char* name) const {
    void* symbol = dlsym(handle, name);
    if (!symbol)
        fail(soname, dlerror());
    return symbol;
}
