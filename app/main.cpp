#include "clientfolders.h"
#include "clientwindows.h"
#include "desktopplatform.h"
#include "frmmain.h"
#include "global.h"
#include "install.h"
#include "version.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kUsage[] = "usage: kelo-client [Qt options, like -platform NAME]\n"
                          "       kelo-client --help | --version\n"
                          "The desktop client of the Kelo SMS verification-code service; see kelo-client(1).\n";

} // namespace

int main(int argc, char* argv[]) {
    // Answered before anything reads the folder or looks for a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("kelo-client %s\n", qPrintable(ClientVersion()));
            return 0;
        }
    }
    // An install that was cut off is undone before anything reads the folder; the program that runs may be the
    // version undone, so the one now in place starts instead.
    TInstall::RecoverAtStartAndRestart(argv);
    QApplication app(argc, argv);
    // Desktops (Wayland's app id, the task bar) tie the windows to the menu entry and its icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.kelo.Client"));
    DesktopPlatform desktop;
    Platform::install(&desktop);
    // The command line then finds this client's settings and history without being told where they are.
    RecordRunningClient(ClientRecordPath(qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_STATE_HOME")),
                        AppDir());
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
