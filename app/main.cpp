#include "clientwindows.h"
#include "desktopplatform.h"
#include "frmmain.h"
#include "install.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // An install that was cut off is undone before anything reads the folder; the program that runs may be the
    // version undone, so the one now in place starts instead.
    TInstall::RecoverAtStartAndRestart(argv);
    QApplication app(argc, argv);
    DesktopPlatform desktop;
    Platform::install(&desktop);
    // The hidden main window outlives the login window; the program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    CreateClientWindows();
    // exit, not quit: a quit asks every window to close first, and the update window refuses its close.
    QObject::connect(
        fmkelomain, &Tfmkelomain::Ended, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    const int code = app.exec();
    FreeClientWindows();
    return code;
}
