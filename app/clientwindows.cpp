#include "clientwindows.h"

#include "buttonkeys.h"
#include "focusstyle.h"
#include "frmmain.h"
#include "palettecolours.h"
#include "settingsfile.h"
#include "uilanguage.h"
#include "windowaccessible.h"
#include "windowfit.h"

#include <QLocale>

void CreateClientWindows() {
    // Before any window: each is built in the language of the start.
    LoadUiLanguage(ChooseUiLanguage(TSettingsFile(Tfmkelomain::SettingsPath()).Language(), QLocale::system().name()));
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
