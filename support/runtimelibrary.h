#pragma once

#include <string>

// A shared library opened when it is first needed rather than linked: a linked library loads with everything it
// needs before the first window can paint. By default a library or function that is missing ends the program with
// the loader's reason on stderr, as a missing linked library would have ended it at start; a program that has to
// go on without it (the updater must still start the client) asks for the reason instead.
class RuntimeLibrary {
public:
    enum class IfMissing { End, Report };
    // soname: the name with the ABI's major version, e.g. "libcurl.so.4".
    explicit RuntimeLibrary(const char* soname, IfMissing ifMissing = IfMissing::End);

    // A function that cannot be found is left null (Report) and the reason kept in Error().
    template <typename F> void Resolve(F& function, const char* name) { function = reinterpret_cast<F>(Symbol(name)); }
    // Empty while the library and every function asked for were found.
    const std::string& Error() const { return error; }

private:
    void* Symbol(const char* name);
    void Fail(const char* reason);

    const char* soname;
    IfMissing ifMissing;
    void* handle; // open to the process end
    std::string error;
};
