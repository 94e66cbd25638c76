#include "runtimelibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

RuntimeLibrary::RuntimeLibrary(const char* soname, IfMissing ifMissing)
    : soname(soname), ifMissing(ifMissing), handle(dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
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
