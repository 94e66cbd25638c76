#pragma once

#include <thread>

// Reads the font configuration on a thread of its own while the application object is being made: the first
// window with text would otherwise wait for it, and reading fontconfig's files takes longer than making the
// application object. Wait() before creating the first window; the destructor waits too.
class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

    void Wait();

private:
    std::thread thread;
};
