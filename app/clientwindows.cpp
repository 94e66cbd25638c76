#include "clientwindows.h"

#include "focusstyle.h"
#include "frmmain.h"
#include "qtchinese.h"
#include "windowaccessible.h"
#include "windowfit.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    TFocusStyle::Install();
    InstallWindowAccessibility();
    InstallWindowFit();
    new Tfmkelomain; // sets fmkelomain
}

void FreeClientWindows() {
    delete fmkelomain;
}
