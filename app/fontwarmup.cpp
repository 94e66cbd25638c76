#include "fontwarmup.h"

#include <fontconfig/fontconfig.h>

// fontconfig keeps one configuration for the process, set up once whichever thread asks first; Qt's font
// database later finds it ready. Should this fail, Qt meets the same trouble and deals with it.
TFontWarmUp::TFontWarmUp() : thread([] { FcInit(); }) {}

TFontWarmUp::~TFontWarmUp() {
    Wait();
}

void TFontWarmUp::Wait() {
    if (thread.joinable())
        thread.join();
}
