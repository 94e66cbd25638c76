#pragma once

// A shared library opened when it is first needed rather than linked: a linked library loads with everything it
// needs before the first window can paint. A library or function that is missing ends the program with the
// loader's reason on stderr, as a missing linked library would have ended it at start.
class RuntimeLibrary {
public:
    explicit RuntimeLibrary(const char* soname); // the name with the ABI's major version, e.g. "libcurl.so.4"

    template <typename F> void Resolve(F& function, const char* name) const {
        function = reinterpret_cast<F>(Symbol(name));
    }

private:
    void* Symbol(const char* name) const;

    const char* soname;
    void* handle; // open to the process end
};
