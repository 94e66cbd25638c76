#include "clientwindows.h"

#include "frmgetone.h"
#include "frmmain.h"
#include "frmwait.h"
#include "qtchinese.h"

void CreateClientWindows() {
    LoadQtChineseTexts();
    new Tfmkelomain; // sets fmkelomain
    fmwait = new Tfmwait(fmkelomain->Pipeline());
    FrmGetOne = new TFrmGetOne(fmkelomain);
}

void FreeClientWindows() {
    delete FrmGetOne;
    FrmGetOne = nullptr;
    delete fmwait; // it refers to the main window's pipeline
    fmwait = nullptr;
    delete fmkelomain;
}
