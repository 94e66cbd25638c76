#include "clientwindows.h"

#include "frmmain.h"
#include "qtchinese.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    new Tfmkelomain; // sets fmkelomain
}

void FreeClientWindows() {
    delete fmkelomain;
}
