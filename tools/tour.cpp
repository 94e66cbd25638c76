// The guided tour: runs the client's real windows offscreen against a running kelo-service (client.cfg beside
// this program names it) and saves a picture of each step of the user's path, with a record of what each menu
// entry opens. Usage: kelo-client --out DIR (this program is built as build/tour-bin/kelo-client, so its
// captions read as the client's).
#include "clientwindows.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmwait.h"
#include "session.h"
#include "tourplatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

QString outDir;
QStringList steps;

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void save(const QString& name, const QPixmap& picture, const QString& what) {
    picture.save(QDir(outDir).filePath(name + QStringLiteral(".png")));
    steps.append(name + QStringLiteral(".png: ") + what);
    std::printf("tour: %s\n", qPrintable(steps.last()));
}

void shoot(const QString& name, QWidget* window, const QString& what) {
    QApplication::processEvents();
    save(name, window->grab(), what);
}

// The main window with the wait window drawn where it stands over it.
QPixmap mainWithWait() {
    QPixmap picture = fmkelomain->grab();
    QPainter painter(&picture);
    const QPoint at = fmwait->geometry().topLeft() - fmkelomain->geometry().topLeft();
    painter.drawPixmap(at, fmwait->grab());
    return picture;
}

QPixmap menuPicture(QMenu* menu) {
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    QPixmap picture = menu->grab();
    menu->hide();
    return picture;
}

template <typename T> T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
}

bool fail(const char* what) {
    std::fprintf(stderr, "tour: %s\n", what);
    return false;
}

bool runTour(TourPlatform& platform) {
    // 1. Start-up: the login window waits for the host probe.
    // Taken before any event is handled, so the probe's report cannot have lifted the wait panel yet.
    CreateClientWindows();
    save(QStringLiteral("01-login-waiting"), fmlogin->grab(), QStringLiteral("login window while the host probe runs"));
    if (!waitFor([] { return !BaseUrl.isEmpty(); }))
        return fail("the host probe did not report");

    // 2. The user types the demo account and asks for an automatic login next time.
    child<QLineEdit>(fmlogin, "edtusers")->setText(QStringLiteral("demo"));
    child<QLineEdit>(fmlogin, "edtpwd")->setText(QStringLiteral("demo123"));
    child<QCheckBox>(fmlogin, "chkauto")->click();
    shoot(QStringLiteral("02-login-ready"), fmlogin, QStringLiteral("login window filled in (") + BaseUrl + u')');
    child<QPushButton>(fmlogin, "btnlogin")->click();
    if (fmlogin)
        shoot(QStringLiteral("03-login-busy"), fmlogin, QStringLiteral("login sent, button busy"));

    // 3. Signed in: the main window with the account line.
    auto* status = child<QLabel>(fmkelomain, "StatusPanel0");
    if (!waitFor([&] { return fmkelomain->isVisible() && !status->text().isEmpty(); }))
        return fail("the demo account did not sign in");
    waitFor([] { return bfavloaded && fmwait->isHidden(); }, 10000);
    shoot(QStringLiteral("04-main-signed-in"), fmkelomain, QStringLiteral("signed in: ") + status->text());

    // 4. The wait window over the pages while a request runs.
    fmkelomain->ExecCMD(QStringLiteral("getprolist"), {{QStringLiteral("pagesize"), QStringLiteral("15")},
                                                       {QStringLiteral("ipageno"), QStringLiteral("1")},
                                                       {QStringLiteral("protype"), QStringLiteral("0")},
                                                       {QStringLiteral("keystr"), QString()},
                                                       {QStringLiteral("favtype"), QStringLiteral("0")}});
    save(QStringLiteral("05-wait-window"), mainWithWait(), QStringLiteral("wait window during a request"));
    waitFor([] { return fmwait->isHidden(); });

    // 5. The catalogue page and the menus.
    auto* pages = child<QTabWidget>(fmkelomain, "PageControl1");
    pages->setCurrentIndex(1);
    waitFor([] { return fmwait->isHidden(); });
    shoot(QStringLiteral("06-catalogue-page"), fmkelomain, QStringLiteral("the catalogue page"));
    pages->setCurrentIndex(0);
    save(QStringLiteral("07-menu-user"), menuPicture(child<QMenu>(fmkelomain, "N1")), QStringLiteral("menu 用户"));
    save(QStringLiteral("08-menu-help"), menuPicture(child<QMenu>(fmkelomain, "N2")), QStringLiteral("menu 帮助"));
    save(QStringLiteral("09-menu-tray"), menuPicture(fmkelomain->TrayIcon1->contextMenu()),
         QStringLiteral("menu of the tray icon"));
    for (const char* item : {"N11", "N14", "N15", "N16", "N4", "N3", "API1", "N5", "N6"}) {
        auto* action = child<QAction>(fmkelomain, item);
        platform.record.append(QStringLiteral("menu %1 \"%2\":").arg(QLatin1String(item), action->text()));
        action->trigger();
    }

    // 6. Closing hides to the tray; the tray brings it back.
    fmkelomain->close();
    platform.record.append(QStringLiteral("close button: main window visible = %1, tray icon = %2")
                               .arg(fmkelomain->isVisible())
                               .arg(fmkelomain->TrayIcon1->isVisible()));
    Q_EMIT fmkelomain->TrayIcon1->activated(QSystemTrayIcon::DoubleClick);

    // 7. Sign-out shows the login window again, without automatic login.
    child<QAction>(fmkelomain, "N12")->trigger();
    shoot(QStringLiteral("10-signed-out"), fmlogin, QStringLiteral("login window after 退出登录"));

    // 8. A new start logs in by itself (remembered password, automatic login).
    FreeClientWindows();
    CreateClientWindows();
    if (!waitFor(
            [] { return fmkelomain->isVisible() && !child<QLabel>(fmkelomain, "StatusPanel0")->text().isEmpty(); }))
        return fail("the automatic login did not sign in");
    waitFor([] { return bfavloaded && fmwait->isHidden(); }, 10000);
    shoot(QStringLiteral("11-automatic-login"), fmkelomain, QStringLiteral("main window after the automatic login"));

    // 9. Exit with confirmation (the tour answers OK).
    QObject::connect(fmkelomain, &Tfmkelomain::Ended, [&] { platform.record.append(QStringLiteral("program ends")); });
    child<QAction>(fmkelomain, "N10")->trigger();
    FreeClientWindows();
    return true;
}

} // namespace

// The offscreen platform's complaints (no raise, no keyboard grab, no tray) say nothing about the client.
QtMessageHandler standardHandler = nullptr;

void quietPlatform(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support")) ||
                                 message.contains(QLatin1String("systemTrayWindowChanged"))))
        return;
    if (standardHandler)
        standardHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int main(int argc, char* argv[]) {
    standardHandler = qInstallMessageHandler(quietPlatform);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--out"));
    if (at < 0 || at + 1 >= args.size()) {
        std::fprintf(stderr, "usage: %s --out DIR\n", qPrintable(args.value(0)));
        return 2;
    }
    outDir = args[at + 1];
    QDir().mkpath(outDir);

    TourPlatform platform;
    const bool ok = runTour(platform);
    QFile file(QDir(outDir).filePath(QStringLiteral("tour.txt")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QTextStream out(&file);
        out << "Pictures:\n"
            << steps.join(u'\n') << "\n\nWhat the program did:\n"
            << platform.record.join(u'\n') << '\n';
    }
    return ok ? 0 : 1;
}
