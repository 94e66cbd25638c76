#include "clientfixture.h"
#include "clientwindows.h"
#include "clockstep.h"
#include "desktopplatform.h"
#include "framecode.h"
#include "framemob.h"
#include "frmgetone.h"
#include "frmlogin.h"
#include "frmmain.h"
#include "frmwait.h"
#include "session.h"
#include "version.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

class TestMainWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void appName_data();
    void appName();
    void loginWindowFirst();
    void closingTheLoginWindowAtOnceEnds();
    void startingThenSignedOut();
    void layout();
    void signedInCloseHidesToTray();
    void closeWithoutTrayMinimises();
    void exitWithConfirmation_data();
    void exitWithConfirmation();
    void logOffEndsWithoutQuestion();
    void pageSwitch();
    void waitWindowOverPages();
    void keepOnTop();
    void messageBoxLooksLikeTheProgram();
    void browserThatOpensNothingIsSeen_data();
    void placeKeptBetweenRuns();
    void placeOffAnyScreenIsNotRestored();
    void placeSavedWhenTheSessionEnds_data();
    void placeSavedWhenTheSessionEnds();
    void windowLargerThanTheScreenShrinks();
    void leastSizeFitsASmallLaptop();
    void everyControl_data();
    void everyControl();
    void keyboardOnly();
    void keysOpenAndEscapeCloses();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void focusAfterARequest_data();
    void focusAfterARequest();
    void browserThatOpensNothingIsSeen();

private:
    std::unique_ptr<ClientFixture> client;
};

void TestMainWindow::init() {
    client = std::make_unique<ClientFixture>();
    client->writeConfig({QStringLiteral("first=1")});
}

void TestMainWindow::cleanup() {
    client.reset();
}

void TestMainWindow::appName_data() {
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("name");
    QTest::newRow("extension dropped") << "client.exe"
                                       << "client";
    QTest::newRow("no dot") << "kelo-client"
                            << "kelo-client";
    QTest::newRow("last dot only") << "kelo.client.bin"
                                   << "kelo.client";
    QTest::newRow("only an extension") << ".exe"
                                       << "Kelo平台客户端";
}

void TestMainWindow::appName() {
    QFETCH(QString, exe);
    QFETCH(QString, name);
    QCOMPARE(AppNameOf(exe), name);
}

void TestMainWindow::loginWindowFirst() {
    // The login window shows with nothing else built; only the host probe is under way.
    client->start(false);
    QVERIFY(fmlogin && fmlogin->isVisible());
    QVERIFY(client->loginChild<QFrame>("pnlwait")->isVisible());
    QVERIFY(!fmkelomain->IsBuilt());
    QVERIFY(!fmwait && !FrmGetOne && !fmkelomain->objfmcode && !fmkelomain->TrayIcon1);
    for (const ScriptedServer::Request& request : client->server.requests())
        QCOMPARE(request.path, QStringLiteral("/check.txt"));

    // Once it has been on the screen, the rest follows, and the probe reports.
    QTRY_VERIFY(fmkelomain->IsBuilt());
    QVERIFY(fmwait && FrmGetOne && fmkelomain->objfmcode && fmkelomain->objfmpro && fmkelomain->TrayIcon1);
    QVERIFY(client->waitForHost());
    QVERIFY(!client->loginChild<QFrame>("pnlwait")->isVisible());
}

void TestMainWindow::closingTheLoginWindowAtOnceEnds() {
    client->start(false);
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    fmlogin->close();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!fmkelomain->IsBuilt());
}

void TestMainWindow::startingThenSignedOut() {
    // The probe answers only when the test says so, so the Starting state can be seen.
    client->server.hold(QStringLiteral("/check.txt"));
    client->start();
    QVERIFY(fmkelomain);
    QVERIFY(fmwait && !fmwait->isVisible());
    QCOMPARE(fmkelomain->windowTitle(), QStringLiteral("tst_mainwindow V1.183"));
    QCOMPARE(fmkelomain->TrayIcon1->toolTip(), QStringLiteral("tst_mainwindow V1.183"));

    // Starting
    QVERIFY(!fmkelomain->isVisible());
    QVERIFY(fmkelomain->bclose);
    QVERIFY(!fmkelomain->TrayIcon1->isVisible());
    QVERIFY(BaseUrl.isEmpty());
    QVERIFY(fmkelomain->objCheckHost);
    QVERIFY(fmlogin && fmlogin->isVisible());
    QCOMPARE(fmlogin->windowTitle(), QStringLiteral("tst_mainwindow 用户登录"));
    QVERIFY(client->loginChild<QFrame>("pnlwait")->isVisible());
    QCOMPARE(client->loginChild<QLabel>("lblwait")->text(), QStringLiteral("正在获取服务器信息,请稍后..."));
    QVERIFY(fmkelomain->objfmcode && fmkelomain->objfmpro);

    // Signed out: the probe has reported.
    client->server.release();
    QVERIFY(client->waitForHost());
    QCOMPARE(BaseUrl, client->server.baseUrl());
    QVERIFY(!fmkelomain->objCheckHost);
    QVERIFY(!client->loginChild<QFrame>("pnlwait")->isVisible());
    QVERIFY(!fmkelomain->isVisible());
    QVERIFY(fmkelomain->bclose);
    QVERIFY(client->server.requestsOf(QStringLiteral("loginIn")).isEmpty());

    // Closing the login window while nobody is signed in ends the program.
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    fmlogin->close();
    QCOMPARE(ended.size(), 1);
    QVERIFY(!fmlogin);
}

void TestMainWindow::layout() {
    client->start();
    auto* pages = client->mainChild<QTabWidget>("PageControl1");
    QVERIFY(pages);
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("tabcode"));
    QCOMPARE(pages->tabText(0), QStringLiteral("获取验证码"));
    QCOMPARE(pages->tabText(1), QStringLiteral("项目管理"));
    QCOMPARE(client->mainChild<QCheckBox>("chktop")->text(), QStringLiteral("窗口置顶"));
    QCOMPARE(client->mainChild<QLabel>("StatusPanel0")->text(), QString());
    QCOMPARE(client->mainChild<QLabel>("StatusPanel1")->text(),
             QStringLiteral("本软件禁止用于任何违法犯罪活动，请勿侵害他人利益，否则与软件提供方无关。"));
    const QStringList captions{"用户(&U)", "参数设置", "在线充值", "帮助(&H)"};
    QStringList menu;
    for (QAction* a : client->mainChild<QWidget>("MainMenu1")->actions())
        menu.append(a->text());
    QCOMPARE(menu, captions);
    QStringList user;
    for (QAction* a : client->mainChild<QWidget>("N1")->actions())
        user.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(user, (QStringList{"资金记录", "短信记录", "帐号管理", "历史记录", "退出登录", "-", "关闭程序"}));
    QStringList help;
    for (QAction* a : client->mainChild<QWidget>("N2")->actions())
        help.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(help,
             (QStringList{"官方网站", "帮助文档", "API接口", "联系我们", "等级积分", "-", "界面语言(&L)", "关于"}));
    QStringList tray;
    for (QAction* a : fmkelomain->TrayIcon1->contextMenu()->actions())
        tray.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(tray, (QStringList{"显示主界面", "-", "退出"}));
}

void TestMainWindow::signedInCloseHidesToTray() {
    client->start();
    QVERIFY(client->signIn());
    // Signed in, shown
    QVERIFY(fmkelomain->isVisible());
    QVERIFY(!fmkelomain->bclose);
    QVERIFY(fmkelomain->TrayIcon1->isVisible());
    QVERIFY(!fmlogin);

    // The close button hides to the tray and the program goes on.
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    QVERIFY(!fmkelomain->close());
    QVERIFY(!fmkelomain->isVisible());
    QVERIFY(fmkelomain->bclose);
    QVERIFY(fmkelomain->TrayIcon1->isVisible());
    QCOMPARE(ended.size(), 0);
    // The tray says once that the program still runs.
    QCOMPARE(fmkelomain->LastTrayText,
             QStringLiteral("程序仍在后台运行，点击托盘图标可打开主窗口；在托盘菜单中选择“退出”可结束程序"));
    fmkelomain->LastTrayText.clear();

    // A double click on the tray icon brings it back, and so does a single click (all that StatusNotifier
    // trays send).
    Q_EMIT fmkelomain->TrayIcon1->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(fmkelomain->isVisible());
    QVERIFY(!fmkelomain->bclose);
    fmkelomain->close();
    QVERIFY(!fmkelomain->isVisible());
    Q_EMIT fmkelomain->TrayIcon1->activated(QSystemTrayIcon::Trigger);
    QVERIFY(fmkelomain->isVisible());
    QVERIFY(!fmkelomain->bclose);

    // "显示主界面" of the tray menu does the same.
    fmkelomain->close();
    fmkelomain->findChild<QAction*>(QStringLiteral("N8"))->trigger();
    QVERIFY(fmkelomain->isVisible());
    QCOMPARE(ended.size(), 0);
    QCOMPARE(fmkelomain->LastTrayText, QString()); // said once only

    // 帮助 → 关于 names the version.
    fmkelomain->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    QCOMPARE(client->platform.messageBoxes.last().caption, QStringLiteral("关于"));
    QVERIFY(client->platform.messageBoxes.last().text.contains(QStringLiteral("版本 V") + ClientVersion()));
}

void TestMainWindow::closeWithoutTrayMinimises() {
    client->platform.tray = false;
    client->start();
    QVERIFY(client->signIn());
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    // Nothing could bring a hidden window back: it goes to the task bar, still polling, and can be quit.
    QVERIFY(!fmkelomain->close());
    QVERIFY(fmkelomain->isVisible());
    QVERIFY(fmkelomain->isMinimized());
    QVERIFY(!fmkelomain->bclose);
    QCOMPARE(ended.size(), 0);
    client->platform.answers = {kIdOk};
    fmkelomain->findChild<QAction*>(QStringLiteral("E1"))->trigger();
    QCOMPARE(ended.size(), 1);
}

void TestMainWindow::exitWithConfirmation_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("ends");
    QTest::newRow("tray 退出, OK, shown") << "N10" << true << int(kIdOk) << true;
    QTest::newRow("tray 退出, Cancel") << "N10" << true << int(kIdCancel) << false;
    QTest::newRow("关闭程序, OK") << "E1" << true << int(kIdOk) << true;
    QTest::newRow("关闭程序, Cancel") << "E1" << true << int(kIdCancel) << false;
    QTest::newRow("tray 退出 while in the tray, OK") << "N10" << false << int(kIdOk) << true;
}

void TestMainWindow::exitWithConfirmation() {
    QFETCH(QString, item);
    QFETCH(bool, shown);
    QFETCH(int, answer);
    QFETCH(bool, ends);
    client->start();
    QVERIFY(client->signIn());
    if (!shown)
        fmkelomain->close();
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    client->platform.messageBoxes.clear();
    client->platform.answers = {answer};
    fmkelomain->findChild<QAction*>(item)->trigger();
    QCOMPARE(client->platform.messageBoxes.size(), 1);
    QCOMPARE(client->platform.messageBoxes[0].text, QStringLiteral("确定要退出tst_mainwindow吗？"));
    QCOMPARE(client->platform.messageBoxes[0].caption, QStringLiteral("提示"));
    QCOMPARE(client->platform.messageBoxes[0].kind, kAskCautious); // ending releases the numbers: Cancel first
    QCOMPARE(ended.size(), ends ? 1 : 0);
    if (!ends) {
        QCOMPARE(fmkelomain->isVisible(), shown);
        QCOMPARE(fmkelomain->bclose, !shown);
        QVERIFY(fmkelomain->TrayIcon1->isVisible());
    } else {
        QVERIFY(!fmkelomain->TrayIcon1->isVisible());
    }
}

void TestMainWindow::logOffEndsWithoutQuestion() {
    client->start();
    QVERIFY(client->signIn());
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    client->platform.messageBoxes.clear();
    fmkelomain->WMQueryEndSession();
    QCOMPARE(ended.size(), 1);
    QVERIFY(client->platform.messageBoxes.isEmpty());
}

void TestMainWindow::pageSwitch() {
    client->server.script(QStringLiteral("getfavlist"), "null");
    client->server.script(QStringLiteral("getfavpro"), "0");
    client->start();
    QVERIFY(client->signIn());
    // The account figures ask for the favourites once; their answer marks them loaded.
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->objfmcode->FavouritesLoaded(), 20000);
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavpro")).size(), 1);
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavpro"))[0].target,
             QByteArray("/http.aspx?action=getfavpro&uid=demo&token=tok-1&type=0&key="));

    auto* pages = client->mainChild<QTabWidget>("PageControl1");
    const auto settle = [&] {
        return QTest::qWaitFor([] { return fmwait->isHidden(); }, 20000);
    };
    // The catalogue loads on its first showing only.
    pages->setCurrentIndex(1);
    QVERIFY(settle());
    pages->setCurrentIndex(0);
    QVERIFY(settle());
    pages->setCurrentIndex(1);
    QVERIFY(settle());
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavlist")).size(), 1);
    // Favourites loaded: back to the get-code page asks nothing.
    pages->setCurrentIndex(0);
    QVERIFY(settle());
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavpro")).size(), 1);

    // Not loaded (as after a favourites change): switching to the get-code page asks again, and only then.
    fmkelomain->objfmcode->FavouritesChanged();
    pages->setCurrentIndex(1);
    QVERIFY(settle());
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavpro")).size(), 1);
    pages->setCurrentIndex(0);
    QTRY_COMPARE_WITH_TIMEOUT(client->server.requestsOf(QStringLiteral("getfavpro")).size(), 2, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->objfmcode->FavouritesLoaded(), 20000);
    QCOMPARE(client->server.requestsOf(QStringLiteral("getfavlist")).size(), 1);
}

void TestMainWindow::waitWindowOverPages() {
    client->start();
    QVERIFY(client->signIn());
    QTRY_VERIFY_WITH_TIMEOUT(
        fmkelomain->objfmcode->FavouritesLoaded() || client->server.answered(QStringLiteral("getfavpro")) == 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fmwait->isHidden(), 20000);
    client->server.script(QStringLiteral("getprolist"), "0");
    client->server.hold(QStringLiteral("getprolist"));
    auto* pages = client->mainChild<QTabWidget>("PageControl1");
    fmkelomain->ExecCMD(QStringLiteral("getprolist"), {{QStringLiteral("pagesize"), QStringLiteral("15")}});
    QVERIFY(!pages->isEnabled());
    QVERIFY(fmwait->isVisible());
    QCOMPARE(fmwait->findChild<QLabel*>(QStringLiteral("Panel1"))->text(),
             QStringLiteral("正在获取项目列表，请稍后..."));
    // Centred over the main window.
    const QRect outer = fmkelomain->frameGeometry();
    QCOMPARE(fmwait->frameGeometry().center().x() / 2, outer.center().x() / 2);
    client->server.release();
    QTRY_VERIFY_WITH_TIMEOUT(pages->isEnabled(), 20000);
    QVERIFY(!fmwait->isVisible());

    // The account figures show no wait window and leave the pages usable.
    client->server.hold(QStringLiteral("getUserInfos"));
    fmkelomain->GetUserInfo();
    QVERIFY(pages->isEnabled());
    QVERIFY(!fmwait->isVisible());
    client->server.release();
}

void TestMainWindow::keepOnTop() {
    client->start();
    QVERIFY(client->signIn());
    auto* top = client->mainChild<QCheckBox>("chktop");
    QVERIFY(!top->isChecked());
    QVERIFY(!(fmkelomain->windowFlags() & Qt::WindowStaysOnTopHint));
    QTest::mouseClick(top, Qt::LeftButton);
    QVERIFY(fmkelomain->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(fmkelomain->isVisible());
    QVERIFY(!fmkelomain->bclose);
    QVERIFY(client->configText().contains(QLatin1String("wintop=1")));
    QTest::mouseClick(top, Qt::LeftButton);
    QVERIFY(!(fmkelomain->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(client->configText().contains(QLatin1String("wintop=0")));
}

void TestMainWindow::messageBoxLooksLikeTheProgram() {
    client->start();
    QVERIFY(!QApplication::windowIcon().isNull());
    QCOMPARE(fmlogin->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    QStringList buttons;
    bool sameIcon = false;
    bool selectable = false;
    QPoint centre;
    Qt::WindowFlags flags;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        centre = box->frameGeometry().center();
        flags = box->windowFlags();
        for (QAbstractButton* b : box->buttons())
            buttons.append(b->text());
        sameIcon = box->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey();
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        selectable = label && (label->textInteractionFlags() & Qt::TextSelectableByMouse) &&
                     (label->textInteractionFlags() & Qt::TextSelectableByKeyboard);
        box->button(QMessageBox::Cancel)->click();
    });
    DesktopPlatform system;
    QCOMPARE(system.messageBox(QStringLiteral("确定要退出吗？"), QStringLiteral("提示"), 4), kIdCancel);
    QStringList chinese{QStringLiteral("确定"), QStringLiteral("取消")};
    buttons.sort();
    chinese.sort();
    QCOMPARE(buttons, chinese);
    QVERIFY(sameIcon);
    QVERIFY(selectable);
    // Over the window in use, with a close button only.
    QVERIFY2((centre - fmlogin->frameGeometry().center()).manhattanLength() <= 8,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
}

void TestMainWindow::placeKeptBetweenRuns() {
    // Size, place and the maximised state come back at the next start, from client.cfg. (The test screen is
    // 800 pixels wide: the window is at its least width, which a saved width is never cut below, and its left
    // edge beside the screen's, where the frame would be.)
    client->start();
    QVERIFY(client->signIn());
    const QRect place(8, 50, 864, 470);
    fmkelomain->setGeometry(place);
    fmkelomain->findChild<QAction*>(QStringLiteral("N12"))->trigger(); // signed out: the window goes
    QVERIFY(
        client->configText().contains(QLatin1String("winx=8\nwiny=50\nwinwidth=864\nwinheight=470\nwinmaximized=0")));
    FreeClientWindows();
    CreateClientWindows();
    QVERIFY(QTest::qWaitFor([] { return fmkelomain->IsBuilt(); }, 30000));
    QVERIFY(client->signIn());
    QCOMPARE(fmkelomain->geometry(), place);

    fmkelomain->showMaximized();
    fmkelomain->findChild<QAction*>(QStringLiteral("N12"))->trigger();
    FreeClientWindows();
    CreateClientWindows();
    QVERIFY(QTest::qWaitFor([] { return fmkelomain->IsBuilt(); }, 30000));
    QVERIFY(client->signIn());
    QVERIFY(fmkelomain->isMaximized());
    QCOMPARE(fmkelomain->normalGeometry(), place);
}

void TestMainWindow::placeOffAnyScreenIsNotRestored() {
    // A place on a monitor that is no longer there: the size comes back, the window stays on a screen.
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("winx=5000"), QStringLiteral("winy=4000"),
                         QStringLiteral("winwidth=864"), QStringLiteral("winheight=470")});
    client->start();
    QVERIFY(client->signIn());
    QCOMPARE(fmkelomain->size(), QSize(864, 470));
    QVERIFY(QGuiApplication::screenAt(fmkelomain->geometry().center()));
}

void TestMainWindow::placeSavedWhenTheSessionEnds_data() {
    QTest::addColumn<bool>("signal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("session logout") << false;
}

void TestMainWindow::placeSavedWhenTheSessionEnds() {
    // A desktop logging out ends the client with SIGTERM or asks it through session management: it ends as on a
    // normal close, its place written for the next start.
    QFETCH(bool, signal);
    client->start();
    QVERIFY(client->signIn());
    QSignalSpy ended(fmkelomain, &Tfmkelomain::Ended);
    fmkelomain->setGeometry(QRect(8, 70, 864, 440));
    if (signal)
        QVERIFY(::raise(SIGTERM) == 0);
    else
        fmkelomain->WMQueryEndSession();
    QTRY_COMPARE(ended.size(), 1);
    QVERIFY2(
        client->configText().contains(QLatin1String("winx=8\nwiny=70\nwinwidth=864\nwinheight=440\nwinmaximized=0")),
        qPrintable(client->configText()));
}

void TestMainWindow::windowLargerThanTheScreenShrinks() {
    // Saved on a larger screen (or at a smaller scale): it opens within this one, the status bar in sight.
    client->writeConfig({QStringLiteral("first=1"), QStringLiteral("winx=0"), QStringLiteral("winy=0"),
                         QStringLiteral("winwidth=3000"), QStringLiteral("winheight=2000")});
    client->start();
    QVERIFY(client->signIn());
    const QRect room = fmkelomain->screen()->availableGeometry();
    QVERIFY2(fmkelomain->height() + 40 <= room.height(), qPrintable(QString::number(fmkelomain->height())));
    QCOMPARE(fmkelomain->width(), std::max(room.width() - 16, fmkelomain->minimumWidth()));
}

void TestMainWindow::leastSizeFitsASmallLaptop() {
    // At 150 % (QT_SCALE_FACTOR=1.5 multiplies every logical size) the least window, its frame and a panel fit a
    // 1366x768 screen: the task list scrolls instead.
    client->start();
    QVERIFY(client->signIn());
    const QSize least = fmkelomain->minimumSize().expandedTo(fmkelomain->minimumSizeHint());
    QVERIFY2(least.width() * 1.5 <= 1366 && least.height() * 1.5 + 40 * 1.5 <= 768 - 32,
             qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
}

namespace {

// The controls under root that take the focus and that a screen reader would read without a name (or with the
// window's title for one), as "objectName: name".
QStringList nameless(QWidget* root) {
    QStringList found;
    const QString title = root->window()->windowTitle();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(root) || w->objectName().startsWith("qt_"))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        const QString name = a ? a->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty() || name == title)
            found.append(w->objectName() + QStringLiteral(": ") + name);
    }
    return found;
}

// The tab stops under root that look the same with the focus as without it, by objectName. A style may draw
// the focus just outside a control, so a small margin around each counts too.
QStringList focusUnseen(QWidget* root) {
    QStringList found;
    QWidget* window = root->window();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        return {QStringLiteral("the window never became active")};
    // As after a first Tab: styles draw the focus of buttons and check boxes only for a keyboard user.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(window) || !w->isEnabled() || w->focusProxy())
            continue;
        const QRect area(w->mapTo(window, QPoint(-3, -3)), w->size() + QSize(6, 6));
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const QImage before = window->grab(area).toImage();
        w->setFocus(Qt::TabFocusReason);
        if (!w->hasFocus())
            continue;
        if (window->grab(area).toImage() == before)
            found.append(w->objectName());
    }
    return found;
}

} // namespace

void TestMainWindow::everyControl_data() {
    QTest::addColumn<bool>("focus");
    QTest::newRow("has a name") << false;
    QTest::newRow("shows its focus") << true;
}

void TestMainWindow::everyControl() {
    // The login window, both pages with a frame that has a code, and the specified-number dialog.
    QFETCH(bool, focus);
    const auto problems = [focus](QWidget* root) {
        return (focus ? focusUnseen(root) : nameless(root)).join(QStringLiteral("; "));
    };
    client->server.script(QStringLiteral("getfavpro"), "1\r\n1002`京东`jd.com`1`2`x`说明`10690001\r\n");
    client->server.script(QStringLiteral("getinfo"), "13800000001|x");
    client->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|验证码4321");
    client->start();
    QVERIFY(client->waitForHost());
    QVERIFY2(problems(fmlogin).isEmpty(), qPrintable(problems(fmlogin)));
    if (!focus) {
        // Read as windows, not as a pane with no name ("filler"), so that a screen reader announces them.
        QCOMPARE(QAccessible::queryAccessibleInterface(fmlogin)->role(), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(fmwait)->role(), QAccessible::Window);
        QVERIFY(fmwait->windowTitle() != QLatin1String("fmwait"));
    }
    QVERIFY(client->signIn());
    QTRY_VERIFY(fmkelomain->objfmcode->FavouritesLoaded() && fmkelomain->Pipeline()->bhttpdone);
    client->mainChild<QComboBox>("cbopro")->setCurrentIndex(1);
    QTest::mouseClick(client->mainChild<QPushButton>("btnget"), Qt::LeftButton);
    QTRY_COMPARE(fmkelomain->objfmcode->Frames().size(), 1);
    QVERIFY(StepClockUntil(client->platform,
                           [] { return !fmkelomain->objfmcode->Frames().first()->Task()->Sms().isEmpty(); }));
    QVERIFY2(problems(fmkelomain).isEmpty(), qPrintable(problems(fmkelomain)));
    client->mainChild<QTabWidget>("PageControl1")->setCurrentIndex(1);
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
    QVERIFY2(problems(fmkelomain).isEmpty(), qPrintable(problems(fmkelomain)));
    if (!focus)
        QVERIFY2(problems(FrmGetOne).isEmpty(), qPrintable(problems(FrmGetOne)));
}

void TestMainWindow::keyboardOnly() {
    // From the login window to a code on the clipboard and a released number with the keyboard alone; after each
    // request the focus is where the user goes on.
    client->server.script(QStringLiteral("loginIn"), "OK|tok-1");
    client->server.script(QStringLiteral("getUserInfos"), "demo;0;100.00;10");
    client->server.script(QStringLiteral("getfavpro"), "1\r\n1001`淘宝`www.taobao.com/reg`0.5`0`x`说明`10690000\r\n");
    client->server.script(QStringLiteral("getinfo"), "13800000001|x");
    client->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|验证码4321");
    client->server.script(QStringLiteral("ReleaseMobile"), "OK");
    client->start();
    QVERIFY(client->waitForHost());
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
    };
    fmlogin->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), client->loginChild<QWidget>("edtusers"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo"));
    key(Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo123"));
    key(Qt::Key_Return);
    QTRY_VERIFY(fmkelomain->isVisible() && fmkelomain->objfmcode->FavouritesLoaded() &&
                fmkelomain->Pipeline()->bhttpdone);

    client->mainChild<QWidget>("cbopro")->setFocus();
    key(Qt::Key_Down);                   // the project
    key(Qt::Key_N, Qt::ControlModifier); // 获取号码, from wherever the focus is on the page
    QTRY_COMPARE(fmkelomain->objfmcode->Frames().size(), 1);
    Tframemob* frame = fmkelomain->objfmcode->Frames().first();
    QTRY_COMPARE(QApplication::focusWidget(), frame->findChild<QWidget*>(QStringLiteral("edtmob")));

    QVERIFY(StepClockUntil(client->platform, [frame] { return !frame->Task()->Sms().isEmpty(); }));
    QWidget* code = frame->findChild<QWidget*>(QStringLiteral("code1"));
    // The account figures asked for after the number are in: the pages are enabled again.
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
    for (int n = 0; n < 12 && QApplication::focusWidget() != code; ++n)
        key(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), code);
    key(Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("4321"));

    QWidget* release = frame->findChild<QWidget*>(QStringLiteral("Label3"));
    for (int n = 0; n < 12 && QApplication::focusWidget() != release; ++n)
        key(Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), release);
    key(Qt::Key_Return);
    QTRY_COMPARE(client->server.answered(QStringLiteral("ReleaseMobile")), 1);
    QTRY_VERIFY(fmkelomain->objfmcode->Frames().isEmpty() && fmkelomain->Pipeline()->bhttpdone);
    QTRY_VERIFY(QApplication::focusWidget() &&
                client->mainChild<QWidget>("tabcode")->isAncestorOf(QApplication::focusWidget()));
}

void TestMainWindow::keysOpenAndEscapeCloses() {
    client->start();
    QVERIFY(client->signIn());
    fmkelomain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmkelomain));

    // 参数设置 is modal: what it shows is read, and Escape pressed, from inside its own loop.
    QString title;
    bool closed = false;
    QTimer::singleShot(0, fmkelomain, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        title = dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Escape);
        closed = dialog->isHidden();
    });
    QTest::keyClick(fmkelomain, Qt::Key_Comma, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("参数设置"));
    QVERIFY(closed);

    fmkelomain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmkelomain));
    QTest::keyClick(fmkelomain, Qt::Key_H, Qt::ControlModifier);
    QPointer<QWidget> history = fmkelomain->findChild<QDialog*>(QStringLiteral("fmhistory"));
    QVERIFY(history);
    QTRY_VERIFY(history->isActiveWindow());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!history || history->isHidden());
}

void TestMainWindow::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("测试设置 in 参数设置") << QStringLiteral("Button3");
    QTest::newRow("收藏项目") << QStringLiteral("btnfav");
    QTest::newRow("发送短信") << QStringLiteral("btnsend");
    QTest::newRow("Ctrl+Enter in 发送内容") << QStringLiteral("edtsms");
}

void TestMainWindow::enterPressesTheFocusedButton() {
    // Enter does what the focused button says, in a dialog with a default button of its own as in the windows.
    QFETCH(QString, control);
    client->server.script(QStringLiteral("getfavpro"), "1\r\n1002`京东`jd.com`1`2`x`说明`10690001\r\n");
    client->server.script(QStringLiteral("getinfo"), "13800000001|x");
    client->server.script(QStringLiteral("getprolist"), "15\n12`abc`abc/reg`0.5`1`1");
    client->server.script(QStringLiteral("setfav"), "OK");
    client->server.script(QStringLiteral("sendSms"), "OK");
    client->start();
    QVERIFY(client->signIn());
    QTRY_VERIFY(fmkelomain->objfmcode->FavouritesLoaded() && fmkelomain->Pipeline()->bhttpdone);
    fmkelomain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmkelomain));

    if (control == QLatin1String("Button3")) {
        // 参数设置 is modal: its buttons are pressed from inside its own loop. The test dialog it opens takes
        // Tab as a move to its button, and has a name.
        bool stayed = false;
        bool opened = false, named = false, tabMoves = false;
        QTimer poll;
        poll.start(20);
        connect(&poll, &QTimer::timeout, fmkelomain, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            poll.stop();
            auto* test = dialog->findChild<QPushButton*>(QStringLiteral("Button3"));
            test->setFocus(Qt::TabFocusReason);
            QTest::keyClick(test, Qt::Key_Return);
            stayed = dialog->isVisible();
            if (auto* test = dialog->findChild<QDialog*>(QStringLiteral("fmsmstest"))) {
                opened = test->windowTitle() == QStringLiteral("验证码提取测试");
                auto* memo = test->findChild<QWidget*>(QStringLiteral("Memo1"));
                named =
                    QAccessible::queryAccessibleInterface(memo)->text(QAccessible::Name) == QStringLiteral("短信内容");
                memo->setFocus(Qt::TabFocusReason);
                QTest::keyClick(memo, Qt::Key_Tab);
                // The window's own focus: it may not be the active window here.
                tabMoves = test->focusWidget() && test->focusWidget()->objectName() == QLatin1String("btnok");
                test->close();
            }
            dialog->close();
        });
        QTest::keyClick(fmkelomain, Qt::Key_Comma, Qt::ControlModifier);
        QVERIFY(stayed); // not saved and closed by its default button
        QVERIFY(opened);
        QVERIFY(named);
        QVERIFY(tabMoves);
        return;
    }
    if (control == QLatin1String("btnfav")) {
        client->mainChild<QTabWidget>("PageControl1")->setCurrentIndex(1);
        QTRY_VERIFY(client->server.answered(QStringLiteral("getprolist")) >= 1 && fmkelomain->Pipeline()->bhttpdone);
        auto* list = client->mainChild<QTreeWidget>("listpro");
        QTRY_VERIFY(list->topLevelItemCount() > 0);
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        auto* fav = client->mainChild<QPushButton>("btnfav");
        fav->setFocus(Qt::TabFocusReason);
        QTest::keyClick(fav, Qt::Key_Return);
        QTRY_COMPARE(client->server.answered(QStringLiteral("setfav")), 1);
        return;
    }
    client->mainChild<QComboBox>("cbopro")->setCurrentIndex(1);
    QTest::mouseClick(client->mainChild<QPushButton>("btnget"), Qt::LeftButton);
    QTRY_COMPARE(fmkelomain->objfmcode->Frames().size(), 1);
    Tframemob* frame = fmkelomain->objfmcode->Frames().first();
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
    auto* text = frame->findChild<QLineEdit*>(QStringLiteral("edtsms"));
    QVERIFY(text);
    text->setText(QStringLiteral("TD"));
    if (control == QLatin1String("edtsms")) {
        text->setFocus(Qt::TabFocusReason);
        QTest::keyClick(text, Qt::Key_Return); // a plain Enter sends nothing
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
    } else {
        auto* send = frame->findChild<QPushButton*>(QStringLiteral("btnsend"));
        send->setFocus(Qt::TabFocusReason);
        QTest::keyClick(send, Qt::Key_Enter, Qt::KeypadModifier);
    }
    QVERIFY(
        StepClockUntil(client->platform, [this] { return client->server.answered(QStringLiteral("sendSms")) == 1; }));
}

void TestMainWindow::focusAfterARequest_data() {
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("control"); // where the focus is once it has been answered
    QTest::addColumn<bool>("fails");      // the service answers with an error status
    QTest::newRow("sign-in") << QStringLiteral("loginIn") << QStringLiteral("cbopro") << false;
    QTest::newRow("释放所有") << QStringLiteral("ReleaseMobile") << QStringLiteral("btnget") << false;
    QTest::newRow("释放所有 that fails") << QStringLiteral("ReleaseMobile") << QStringLiteral("btnget") << true;
    QTest::newRow("a favourite") << QStringLiteral("setfav") << QStringLiteral("listpro") << false;
}

void TestMainWindow::focusAfterARequest() {
    // After a request the focus is where the user goes on, with its mark drawn: not on 窗口置顶, nor unseen.
    QFETCH(QString, request);
    QFETCH(QString, control);
    QFETCH(bool, fails);
    client->server.script(QStringLiteral("getfavpro"), "1\r\n1002`京东`jd.com`1`2`x`说明`10690001\r\n");
    client->server.script(QStringLiteral("getinfo"), "13800000001|x");
    client->server.script(QStringLiteral("getprolist"), "15\n12`abc`abc/reg`0.5`1`1");
    client->server.script(QStringLiteral("setfav"), "OK");
    client->server.script(QStringLiteral("ReleaseMobile"), fails ? "" : "OK", "text/plain", fails ? 500 : 200);
    client->start();
    QVERIFY(client->signIn());
    QTRY_VERIFY(fmkelomain->objfmcode->FavouritesLoaded() && fmkelomain->Pipeline()->bhttpdone);
    QVERIFY(QTest::qWaitForWindowActive(fmkelomain));
    QWidget* target = client->mainChild<QWidget>(qPrintable(control));
    QVERIFY(target);
    if (request == QLatin1String("ReleaseMobile")) {
        client->mainChild<QComboBox>("cbopro")->setCurrentIndex(1);
        QTest::mouseClick(client->mainChild<QPushButton>("btnget"), Qt::LeftButton);
        QTRY_COMPARE(fmkelomain->objfmcode->Frames().size(), 1);
        QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
        auto* release = client->mainChild<QPushButton>("btnfree");
        release->setFocus(Qt::TabFocusReason);
        // The question box takes the activation; once it has closed the desktop gives it back to the main window
        // only a moment later, while the request is out and the page disabled.
        QWidget box;
        client->platform.asking = [&box] {
            box.show();
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
        };
        client->server.hold(request);
        QTest::keyClick(release, Qt::Key_Return);
        client->platform.asking = nullptr;
        QTRY_VERIFY(!client->mainChild<QWidget>("PageControl1")->isEnabled());
        fmkelomain->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fmkelomain));
        client->server.release();
    } else if (request == QLatin1String("setfav")) {
        client->mainChild<QTabWidget>("PageControl1")->setCurrentIndex(1);
        auto* list = client->mainChild<QTreeWidget>("listpro");
        QTRY_VERIFY(list->topLevelItemCount() > 0 && fmkelomain->Pipeline()->bhttpdone);
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        QTest::mouseClick(client->mainChild<QPushButton>("btnfav"), Qt::LeftButton);
    }
    QTRY_COMPARE(client->server.answered(request), 1);
    QTRY_VERIFY(fmkelomain->Pipeline()->bhttpdone);
    // A slow answer brings up the wait window; once it is gone the desktop makes the main window active again,
    // which the offscreen platform leaves undone.
    fmkelomain->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fmkelomain));
    QTRY_COMPARE(QApplication::focusWidget(), target);
    if (auto* list = qobject_cast<QTreeWidget*>(target))
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
    // The mark: the control looks different with the focus than without.
    QVERIFY(fmkelomain->testAttribute(Qt::WA_KeyboardFocusChange));
    const QRect area(target->mapTo(fmkelomain, QPoint(-3, -3)), target->size() + QSize(6, 6));
    const QImage focused = fmkelomain->grab(area).toImage();
    target->clearFocus();
    QVERIFY(fmkelomain->grab(area).toImage() != focused);
}

void TestMainWindow::browserThatOpensNothingIsSeen_data() {
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("failed");
    QTest::newRow("no browser") << 3 << true;
    QTest::newRow("opened") << 0 << false;
}

void TestMainWindow::browserThatOpensNothingIsSeen() {
    // xdg-open starts whether or not anything can open the address: its exit status tells.
    QFETCH(int, exitCode);
    QFETCH(bool, failed);
    QTemporaryDir bin;
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    QVERIFY(opener.open(QIODevice::WriteOnly));
    opener.write(QStringLiteral("#!/bin/sh\necho \"$1\" >\"%1\"\nexit %2\n")
                     .arg(bin.filePath(QStringLiteral("asked")))
                     .arg(exitCode)
                     .toUtf8());
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    bool reported = false;
    DesktopPlatform system;
    system.openUrl(QStringLiteral("http://127.0.0.1:1/register.aspx"), [&] { reported = true; });
    qputenv("PATH", path);
    QTRY_VERIFY(QCoreApplication::instance()->findChildren<QProcess*>().isEmpty());
    QCOMPARE(reported, failed);
    QFile asked(bin.filePath(QStringLiteral("asked")));
    QVERIFY(asked.open(QIODevice::ReadOnly));
    QCOMPARE(asked.readAll().trimmed(), QByteArray("http://127.0.0.1:1/register.aspx"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
