#include "clientwindows.h"
#include "desktopplatform.h"
#include "frmmain.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    DesktopPlatform desktop;
    Platform::install(&desktop);
    // The hidden main window outlives the login window; the program ends when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    CreateClientWindows();
    QObject::connect(fmkelomain, &Tfmkelomain::Ended, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    const int code = app.exec();
    FreeClientWindows();
    return code;
}
