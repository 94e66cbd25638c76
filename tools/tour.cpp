// The guided tour: runs the client's real windows offscreen against a running kelo-service (client.cfg beside
// this program names it) and saves a picture of each step of the user's path, with a record of what each menu
// entry opens. Usage: kelo-client --out DIR (this program is built as build/tour-bin/kelo-client, so its
// captions read as the client's).
#include "clientwindows.h"
#include "framecode.h"
#include "framemob.h"
#include "frmhistory.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmprolist.h"
#include "frmupwin.h"
#include "frmwait.h"
#include "palettecolours.h"
#include "session.h"
#include "settingsfile.h"
#include "tourplatform.h"
#include "uilanguage.h"
#include "updatemessages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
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

// Pictures are numbered in the order they are taken.
void save(const QString& name, const QPixmap& picture, const QString& what) {
    const QString file = QStringLiteral("%1-%2.png").arg(steps.size() + 1, 2, 10, QLatin1Char('0')).arg(name);
    picture.save(QDir(outDir).filePath(file));
    steps.append(file + QStringLiteral(": ") + what);
    std::printf("tour: %s\n", qPrintable(steps.last()));
}

void shoot(const QString& name, QWidget* window, const QString& what) {
    QApplication::processEvents();
    save(name, window->grab(), what);
}

// A window with the windows that float over it (the wait window, dialogs, menus, the plug-in's notices) drawn
// where they stand, on a plain desktop as large as all of them: offscreen, each window is grabbed on its own.
QPixmap composite(QWidget* base, const QList<QWidget*>& over) {
    QApplication::processEvents();
    QList<QWidget*> windows{base};
    for (QWidget* w : over) {
        if (w && w->isVisible())
            windows.append(w);
    }
    QRect desktop;
    for (QWidget* w : std::as_const(windows))
        desktop |= QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    QPixmap picture(desktop.size());
    picture.fill(QColor(0x4a, 0x6f, 0x8f));
    QPainter painter(&picture);
    for (QWidget* w : std::as_const(windows))
        painter.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - desktop.topLeft(), w->grab());
    return picture;
}

// The plug-in's floating window of that name (see plugin/), when one is on screen.
QWidget* floating(const char* name) {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    }
    return nullptr;
}

// Runs trigger, which opens a modal dialog, and takes the picture from inside the dialog's loop; then closes it.
void shootModal(const QString& name, const QString& what, const std::function<void()>& trigger,
                const std::function<QList<QWidget*>(QDialog*)>& inside = {}) {
    QTimer::singleShot(300, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QList<QWidget*> over{dialog};
        if (inside)
            over += inside(dialog);
        save(name, composite(fmkelomain, over), what);
        dialog->reject();
    });
    trigger();
}

QLabel* firstCode(Tframemob* frame) {
    const auto labels = frame->findChild<QWidget*>(QStringLiteral("pnlcode"))->findChildren<QLabel*>();
    for (QLabel* l : labels) {
        if (l->objectName() != QLatin1String("lbltip") && !l->text().trimmed().isEmpty())
            return l;
    }
    return nullptr;
}

// The main window with one of its menus open below its title, as a click on the title opens it.
QPixmap menuPicture(QMenu* menu) {
    auto* bar = fmkelomain->findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    bar->setActiveAction(menu->menuAction());
    QTest::qWait(50);
    QPixmap picture = composite(fmkelomain, {menu});
    menu->hide();
    return picture;
}

// The main window with the tray icon's menu open at its lower right corner, where a tray would open it.
QPixmap trayMenuPicture(QMenu* menu) {
    const QSize size = menu->sizeHint();
    menu->popup(fmkelomain->mapToGlobal(QPoint(fmkelomain->width() - size.width() / 2, fmkelomain->height() - 8)));
    QTest::qWait(50);
    QPixmap picture = composite(fmkelomain, {menu});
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
    // The tour reads the designed Chinese texts on whatever desktop it runs; one step later shows the English.
    TSettingsFile(Tfmkelomain::SettingsPath()).SetLanguage(UiLanguageSetting(TUiLanguage::Chinese));
    // Taken before any event is handled, so the probe's report cannot have lifted the wait panel yet.
    CreateClientWindows();
    save(QStringLiteral("login-waiting"), fmlogin->grab(), QStringLiteral("login window while the host probe runs"));
    if (!waitFor([] { return !BaseUrl.isEmpty(); }))
        return fail("the host probe did not report");

    // 2. The user types the demo account and asks for an automatic login next time.
    child<QLineEdit>(fmlogin, "edtusers")->setText(QStringLiteral("demo"));
    child<QLineEdit>(fmlogin, "edtpwd")->setText(QStringLiteral("demo123"));
    child<QCheckBox>(fmlogin, "chkauto")->click();
    shoot(QStringLiteral("login-ready"), fmlogin, QStringLiteral("login window filled in (") + BaseUrl + u')');
    child<QPushButton>(fmlogin, "btnlogin")->click();
    if (fmlogin)
        shoot(QStringLiteral("login-busy"), fmlogin, QStringLiteral("login sent, button busy"));

    // 3. Signed in: the main window with the account line.
    auto* status = child<QLabel>(fmkelomain, "StatusPanel0");
    if (!waitFor([&] { return fmkelomain->isVisible() && !status->text().isEmpty(); }))
        return fail("the demo account did not sign in");
    waitFor([] { return fmkelomain->objfmcode->FavouritesLoaded() && fmwait->isHidden(); }, 10000);

    // 4. The get-code page: the information page fills the empty task area.
    Tfrmcode* code = fmkelomain->objfmcode;
    if (!waitFor(
            [] {
                auto* web = floating("msgdlgWeb");
                auto* browser = web ? web->findChild<QTextBrowser*>() : nullptr;
                return browser && !browser->toPlainText().startsWith(QStringLiteral("正在打开"));
            },
            10000))
        return fail("the information page did not show");
    shoot(QStringLiteral("main-signed-in"), fmkelomain,
          QStringLiteral("signed in (") + status->text() +
              QStringLiteral("), the information page in the empty task area"));

    // 5. A favourite receiving project chosen: its notes and registration link.
    auto* projects = child<QComboBox>(code, "cbopro");
    const int receiving = projects->findText(QStringLiteral("某某网"), Qt::MatchContains);
    if (receiving < 0)
        return fail("the demo favourites did not arrive");
    projects->setCurrentIndex(receiving);
    shoot(QStringLiteral("picker-notes"), fmkelomain, QStringLiteral("a project chosen, with its notes"));

    // 6. Three numbers; the first-use guide points at the newest number.
    child<QSpinBox>(code, "upnum")->setValue(3);
    child<QPushButton>(code, "btnget")->click();
    if (!waitFor([&] { return code->Frames().size() == 3; }))
        return fail("no numbers were handed out");
    if (!waitFor([] { return floating("msgdlgGuide") != nullptr; }, 10000))
        return fail("the guide bubble did not show");
    shoot(QStringLiteral("three-numbers-guide"), fmkelomain,
          QStringLiteral("three numbers obtained, the guide bubble at the number"));
    auto* left = code->Frames().first()->findChild<QLabel*>(QStringLiteral("lblleft"));
    shoot(QStringLiteral("frame-countdown"), code->Frames().first(),
          QStringLiteral("a polling frame with the time left of its budget: ") + left->text());

    // 7. The SMS arrive (the demo service sends them within seconds) and their codes are taken out.
    if (!waitFor(
            [&] {
                const QList<Tframemob*> frames = code->Frames();
                return std::all_of(frames.begin(), frames.end(), [](Tframemob* f) { return firstCode(f) != nullptr; });
            },
            60000))
        return fail("the SMS did not arrive");
    Tframemob* top = code->Frames().first();
    QTest::mouseClick(top->findChild<QWidget*>(QStringLiteral("edtmob")), Qt::LeftButton); // guide: next step
    shoot(QStringLiteral("sms-code"), fmkelomain, QStringLiteral("each frame with its SMS and code"));
    {
        const QPalette light = QApplication::palette();
        QApplication::setPalette(DarkPalette());
        shoot(QStringLiteral("sms-code-dark"), fmkelomain, QStringLiteral("the same under a dark desktop theme"));
        QApplication::setPalette(light);
    }

    // 8. One click copies the code; a brief notice says so.
    QTest::mouseClick(firstCode(top), Qt::LeftButton);
    save(QStringLiteral("copy-notice"), composite(fmkelomain, {floating("msgdlgToast")}),
         QStringLiteral("code copied: ") + QGuiApplication::clipboard()->text());

    // 9. The specified-number dialog.
    shootModal(QStringLiteral("specified-number"), QStringLiteral("the specified-number dialog"),
               [&] { child<QPushButton>(code, "btngetone")->click(); });

    // 10. The extraction settings, with a test on a sample SMS.
    shootModal(
        QStringLiteral("parameters-test"), QStringLiteral("参数设置 with its test dialog after 测试"),
        [] { child<QAction>(fmkelomain, "N7")->trigger(); },
        [](QDialog* para) -> QList<QWidget*> {
            QTest::mouseClick(para->findChild<QPushButton*>(QStringLiteral("Button3")), Qt::LeftButton);
            QWidget* test = para->findChild<QDialog*>(QStringLiteral("fmsmstest"));
            if (!test)
                return {};
            test->move(para->geometry().topRight() + QPoint(12, 0));
            QTest::mouseClick(test->findChild<QPushButton*>(QStringLiteral("btnok")), Qt::LeftButton);
            return {test};
        });

    // 11. A sending project: an SMS from the number to one of the project's receiving numbers.
    child<QPushButton>(code, "btnfree")->click(); // 释放所有 (the tour answers OK)
    waitFor([&] { return code->Frames().isEmpty() && fmwait->isHidden(); });
    const int sending = projects->findText(QStringLiteral("小熊商城"), Qt::MatchContains);
    if (sending < 0)
        return fail("no sending project among the favourites");
    projects->setCurrentIndex(sending);
    child<QSpinBox>(code, "upnum")->setValue(1);
    child<QPushButton>(code, "btnget")->click();
    if (!waitFor([&] { return code->Frames().size() == 1; }))
        return fail("no number for the sending project");
    Tframemob* sender = code->Frames().first();
    sender->findChild<QLineEdit*>(QStringLiteral("edtsms"))->setText(QStringLiteral("注册"));
    auto* send = sender->findChild<QPushButton*>(QStringLiteral("btnsend"));
    send->click();
    if (!waitFor([&] { return send->text() == QStringLiteral("发送成功"); }, 60000))
        return fail("the SMS was not delivered");
    shoot(QStringLiteral("sms-sent"), fmkelomain, QStringLiteral("a sending project's frame after 发送成功"));
    child<QPushButton>(code, "btnfree")->click();
    waitFor([&] { return code->Frames().isEmpty() && fmwait->isHidden(); });

    // 11a. A code arrives while the window is minimised: a desktop notice, whose click brings the frame up.
    projects->setCurrentIndex(receiving);
    child<QPushButton>(code, "btnget")->click();
    if (!waitFor([&] { return code->Frames().size() == 1 && fmwait->isHidden(); }))
        return fail("no number for the notice");
    fmkelomain->showMinimized();
    if (!waitFor([&] { return platform.noticeClicked != nullptr; }, 60000))
        return fail("no notice of the new code");
    platform.noticeClicked();
    shoot(QStringLiteral("code-notice-clicked"), fmkelomain,
          QStringLiteral("the window brought up by a click on the notice \"") +
              platform.record.last().section(QStringLiteral(": "), 1) + u'"');

    // 11b. 历史记录: every number, code and SMS sent so far, then searched for the project.
    child<QAction>(fmkelomain, "N17")->trigger();
    Tfmhistory* history = fmkelomain->fmhistory;
    if (!history)
        return fail("the history window did not open");
    const QList<THistoryRow>& rows = history->Rows();
    save(QStringLiteral("history-all"), composite(fmkelomain, {history}),
         QStringLiteral("历史记录 of the account: %1 rows, %2 of them SMS sent")
             .arg(rows.size())
             .arg(std::count_if(rows.begin(), rows.end(), [](const THistoryRow& row) { return row.sent; })));
    child<QLineEdit>(history, "edtsearch")->setText(QStringLiteral("某某网"));
    save(QStringLiteral("history-search"), composite(fmkelomain, {history}),
         QStringLiteral("历史记录 searched for 某某网: %1 rows").arg(history->Rows().size()));
    history->close();
    child<QPushButton>(code, "btnfree")->click();
    waitFor([&] { return code->Frames().isEmpty() && fmwait->isHidden(); });

    // 12. The wait window over the pages while a request runs.
    fmkelomain->ExecCMD(QStringLiteral("getprolist"), {{QStringLiteral("pagesize"), QStringLiteral("15")},
                                                       {QStringLiteral("ipageno"), QStringLiteral("1")},
                                                       {QStringLiteral("protype"), QStringLiteral("0")},
                                                       {QStringLiteral("keystr"), QString()},
                                                       {QStringLiteral("favtype"), QStringLiteral("0")}});
    save(QStringLiteral("wait-window"), composite(fmkelomain, {fmwait}),
         QStringLiteral("wait window during a request"));
    waitFor([] { return fmwait->isHidden(); });

    // 13. The catalogue page: a search, and a new favourite; then the menus.
    auto* pages = child<QTabWidget>(fmkelomain, "PageControl1");
    pages->setCurrentIndex(1);
    waitFor([] { return fmwait->isHidden(); });
    shoot(QStringLiteral("catalogue-page"), fmkelomain, QStringLiteral("the catalogue page"));
    Tframepro* catalogue = fmkelomain->objfmpro;
    child<QLineEdit>(catalogue, "edtkey")->setText(QStringLiteral("商城"));
    child<QPushButton>(catalogue, "btnsearch")->click();
    waitFor([] { return fmwait->isHidden(); });
    shoot(QStringLiteral("catalogue-search"), fmkelomain, QStringLiteral("the catalogue searched for 商城"));
    child<QLineEdit>(catalogue, "edtkey")->clear();
    child<QPushButton>(catalogue, "btnsearch")->click();
    waitFor([] { return fmwait->isHidden(); });
    auto* list = child<QTreeWidget>(catalogue, "listpro");
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        if (item->checkState(0) == Qt::Unchecked) {
            item->setCheckState(0, Qt::Checked);
            child<QPushButton>(catalogue, "btnfav")->click();
            // By its id: a list answer still on its way may fill the list anew meanwhile.
            const QString id = item->text(0);
            waitFor([&] {
                const auto rows = list->findItems(id, Qt::MatchExactly, 0);
                return !rows.isEmpty() && rows.first()->text(6) == QStringLiteral("已收藏");
            });
            break;
        }
    }
    shoot(QStringLiteral("catalogue-favourite-added"), fmkelomain, QStringLiteral("a project added to the favourites"));
    pages->setCurrentIndex(0);
    save(QStringLiteral("menu-user"), menuPicture(child<QMenu>(fmkelomain, "N1")),
         QStringLiteral("menu 用户 open over the main window"));
    save(QStringLiteral("menu-help"), menuPicture(child<QMenu>(fmkelomain, "N2")),
         QStringLiteral("menu 帮助 open over the main window"));
    save(QStringLiteral("menu-tray"), trayMenuPicture(fmkelomain->TrayIcon1->contextMenu()),
         QStringLiteral("menu of the tray icon, opened where a tray would open it"));
    for (const char* item : {"N11", "N14", "N15", "N16", "N4", "N3", "API1", "N5", "N6"}) {
        auto* action = child<QAction>(fmkelomain, item);
        platform.record.append(QStringLiteral("menu %1 \"%2\":").arg(QLatin1String(item), action->text()));
        action->trigger();
    }

    // 14. Closing hides to the tray, or, with no tray to bring it back from (as offscreen), minimises; a click
    // on the tray icon brings it back.
    fmkelomain->close();
    platform.record.append(QStringLiteral("close button: tray available = %1, main window visible = %2, "
                                          "minimised = %3, tray icon = %4")
                               .arg(platform.trayAvailable())
                               .arg(fmkelomain->isVisible())
                               .arg(fmkelomain->isMinimized())
                               .arg(fmkelomain->TrayIcon1->isVisible()));
    Q_EMIT fmkelomain->TrayIcon1->activated(QSystemTrayIcon::Trigger);

    // 15. Sign-out shows the login window again, without automatic login.
    child<QAction>(fmkelomain, "N12")->trigger();
    shoot(QStringLiteral("signed-out"), fmlogin, QStringLiteral("login window after 退出登录"));

    // 16. A new start logs in by itself (remembered password, automatic login).
    FreeClientWindows();
    CreateClientWindows();
    if (!waitFor(
            [] { return fmkelomain->isVisible() && !child<QLabel>(fmkelomain, "StatusPanel0")->text().isEmpty(); }))
        return fail("the automatic login did not sign in");
    waitFor([] { return fmkelomain->objfmcode->FavouritesLoaded() && fmwait->isHidden(); }, 10000);
    shoot(QStringLiteral("automatic-login"), fmkelomain, QStringLiteral("main window after the automatic login"));

    // 16a. The client ends with a number still polling (a kept number); after the next start the user is asked
    // whether to take it up again, and its frame comes back with the budget it had left.
    projects = child<QComboBox>(fmkelomain->objfmcode, "cbopro");
    if (!waitFor([&] { return projects->findText(QStringLiteral("某某网"), Qt::MatchContains) > 0; }))
        return fail("the favourites did not come after the automatic login");
    code = fmkelomain->objfmcode;
    child<QCheckBox>(code, "chklock")->setChecked(true);
    projects->setCurrentIndex(projects->findText(QStringLiteral("某某网"), Qt::MatchContains));
    child<QPushButton>(code, "btnget")->click();
    if (!waitFor([&] { return code->Frames().size() == 1 && fmwait->isHidden(); }))
        return fail("no kept number before the restart");
    if (!waitFor([&] { return firstCode(code->Frames().first()) != nullptr; }, 60000))
        return fail("the kept number got no SMS before the restart");
    FreeClientWindows();
    CreateClientWindows();
    if (!waitFor([] { return fmkelomain->isVisible() && fmkelomain->objfmcode->Frames().size() == 1; }))
        return fail("the open number was not restored");
    waitFor([] { return fmkelomain->objfmcode->FavouritesLoaded() && fmwait->isHidden(); }, 10000);
    const QStringList asked = platform.record.filter(QStringLiteral("是否恢复"));
    shoot(QStringLiteral("restored-after-restart"), fmkelomain,
          QStringLiteral("after a restart, the answer OK to \"") +
              (asked.isEmpty() ? QString() : asked.last().section(QStringLiteral(": "), 1)) +
              QStringLiteral("\": the kept number polls on, with the SMS it had"));
    fmkelomain->objfmcode->findChild<QPushButton*>(QStringLiteral("btnfree"))->click();
    waitFor([] { return fmkelomain->objfmcode->Frames().isEmpty() && fmwait->isHidden(); });

    // 17. An update run shows its window over the main window, which cannot be closed; the download's progress
    // moves its bar. (The hand-over itself ends the program: tst_selfupdate follows it through the restart.)
    fmkelomain->UpdateTransferStarts();
    fmkelomain->fmupwin->pro1()->setValue(42);
    fmkelomain->fmupwin->close();
    save(QStringLiteral("update-window"), composite(fmkelomain, {fmkelomain->fmupwin}),
         QStringLiteral("the update window at 42 %, still there after a close request"));
    fmkelomain->WMUpdateState({TUpdateState::Refused});

    // 17a. 帮助 → 界面语言 → English, and the next start shows the client in English; then back to Chinese.
    child<QAction>(fmkelomain, "LanguageEnglish")->trigger();
    FreeClientWindows();
    CreateClientWindows();
    if (!waitFor([] { return fmkelomain->isVisible() && fmkelomain->objfmcode->FavouritesLoaded(); }))
        return fail("the English start did not sign in");
    waitFor([] { return fmwait->isHidden(); }, 10000);
    shoot(QStringLiteral("english"), fmkelomain, QStringLiteral("after 帮助 → 界面语言 → English and a new start"));
    child<QAction>(fmkelomain, "LanguageChinese")->trigger();
    FreeClientWindows();
    CreateClientWindows();
    if (!waitFor([] { return fmkelomain->isVisible() && fmkelomain->objfmcode->FavouritesLoaded(); }))
        return fail("the Chinese start did not sign in");
    waitFor([] { return fmwait->isHidden(); }, 10000);

    // 18. Exit with confirmation (the tour answers OK).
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
