#include "clientwindows.h"

#include "buttonkeys.h"
#include "focusstyle.h"
#include "frmmain.h"
#include "palettecolours.h"
#include "qtchinese.h"
#include "windowaccessible.h"
#include "windowfit.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    TFocusStyle::Install();
    InstallWindowAccessibility();
    InstallWindowFit();
    InstallEnterOnButtons();
    InstallReadableColours();
    new Tfmkelomain; // sets fmkelomain
}

void FreeClientWindows() {
    delete fmkelomain;
}
