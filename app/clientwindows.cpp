#include "clientwindows.h"

#include "focusstyle.h"
#include "frmmain.h"
#include "qtchinese.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    TFocusStyle::Install();
    new Tfmkelomain; // sets fmkelomain
}

void FreeClientWindows() {
    delete fmkelomain;
}
