#include "clientwindows.h"

#include "frmmain.h"
#include "frmwait.h"

void CreateClientWindows() {
    new Tfmkelomain; // sets fmkelomain
    fmwait = new Tfmwait(fmkelomain->Pipeline());
}

void FreeClientWindows() {
    delete fmwait; // it refers to the main window's pipeline
    fmwait = nullptr;
    delete fmkelomain;
}
