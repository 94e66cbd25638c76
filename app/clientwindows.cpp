#include "clientwindows.h"

#include "focusstyle.h"
#include "frmmain.h"
#include "qtchinese.h"
#include "windowaccessible.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    TFocusStyle::Install();
    InstallWindowAccessibility();
    new Tfmkelomain; // sets fmkelomain
}

void FreeClientWindows() {
    delete fmkelomain;
}
