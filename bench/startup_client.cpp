// The measured side of the start-up benchmark: the client's own start-up, printing "shown" when the login window
// is first painted and "usable" when its form is first painted after the host probe has lifted the wait panel.
#include "clientwindows.h"
#include "desktopplatform.h"
#include "frmlogin.h"
#include "global.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLineEdit>

#include <cstdio>
#include <dlfcn.h>
#include <thread>
#include <QFontDatabase>
#include <QFontMetrics>
#include <cstdlib>
#include <unistd.h>

namespace {

class FirstPaint final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        if (!shown) {
            shown = true;
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
        }
        // The name field is under the wait panel until the probe has reported: its paint is the form's.
        if (fmlogin && watched == fmlogin->findChild<QLineEdit*>(QStringLiteral("edtusers"))) {
            std::fputs("usable\n", stdout);
            std::fflush(stdout);
            _exit(0);
        }
        return false;
    }

private:
    bool shown = false;
};

} // namespace

int main(int argc, char* argv[]) {
    // The settings folder is the first argument: a client.cfg there names a host that refuses at once.
    const int mode = getenv("FCMODE") ? atoi(getenv("FCMODE")) : 0;
    std::thread fc;
    if (mode >= 1) fc = std::thread([] { auto f = (int (*)())dlsym(RTLD_DEFAULT, "FcInit"); f(); });
    if (argc > 1)
        SetAppDir(QString::fromLocal8Bit(argv[1]));
    QApplication app(argc, argv);
    DesktopPlatform desktop;
    Platform::install(&desktop);
    QApplication::setQuitOnLastWindowClosed(false);
    FirstPaint filter;
    std::thread f2;
    if (mode == 1 && fc.joinable()) fc.join();
    if (mode == 3) f2 = std::thread([&fc] { if (fc.joinable()) fc.join(); QFontDatabase::families(); QFont f(QStringLiteral("Tahoma")); f.setPointSize(9); QFontMetrics(f).horizontalAdvance(QStringLiteral("用户名密码")); });
    if (mode == 3) f2.join();
    CreateClientWindows();
    if (fc.joinable()) fc.join();
    // The first widget painted: the wait panel covers the rest of the window until the host is known.
    fmlogin->installEventFilter(&filter);
    for (QWidget* widget : fmlogin->findChildren<QWidget*>())
        widget->installEventFilter(&filter);
    return app.exec();
}
