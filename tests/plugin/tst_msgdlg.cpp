#include "dllimport.h"
#include "global.h"
#include "recordingplatform.h"
#include "scriptedserver.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <httplib.h>

#include <memory>
#include <thread>

namespace {

// The plug-in's own widgets, found the way a user would see them: by what is on screen.
QWidget* visibleWidget(const QString& name) {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// The plug-in's web panel goes, through its own export: the client keeps the panel for the whole run.
void deleteWebPanel() {
    QLibrary library(QStringLiteral(KELO_BIN_DIR) + "/libMsgDlg.so");
    if (const auto del = reinterpret_cast<DelWebUrlProc>(library.resolve("DelWebUrl")))
        del();
}

int countWidgets(const QString& name) {
    int n = 0;
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets)
        n += w->objectName() == name && w->isVisible();
    return n;
}

} // namespace

class TestMsgDlg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void noticeGoesAwayWithoutTakingFocus();
    void laterNoticeReplacesEarlier();
    void shortNoticeOnOneLine_data();
    void shortNoticeOnOneLine();
    void noticeKeepsClearOfADialog();
    void bubblePointsAtControlAndFollowsIt();
    void webPanelIsReadByAScreenReader();
    void bubbleKeepsClearOfTheControlsBesideIt_data();
    void bubbleKeepsClearOfTheControlsBesideIt();
    void webPanelShowsHidesAndFails();
    void webPageTrustsTheClientsAuthority();
    void goneWindowsAreHarmless();
    void missingLibraryFallsBackToMessageBox();

private:
    RecordingPlatform m_platform;
    std::unique_ptr<QWidget> m_main;
    QLineEdit* m_edit = nullptr;
    std::unique_ptr<TPlugin> m_plugin;
    httplib::Server m_server;
    std::thread m_serverThread;
    int m_port = 0;
};

void TestMsgDlg::initTestCase() {
    SetAppDir(QStringLiteral(KELO_BIN_DIR));
    m_main = std::make_unique<QWidget>();
    m_main->setObjectName("fmkelomain");
    m_main->resize(864, 500);
    m_edit = new QLineEdit(m_main.get());
    m_main->show();
    m_main->activateWindow();
    m_edit->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_plugin = std::make_unique<TPlugin>(m_main.get());
    QVERIFY(m_plugin->Loaded());
    Plugin = m_plugin.get();

    m_server.set_tcp_nodelay(true);
    m_server.Get("/info/info.html", [](const httplib::Request&, httplib::Response& res) {
        // GBK bytes of "<p>系统公告</p>"
        res.set_content("<html><body><p>\xCF\xB5\xCD\xB3\xB9\xAB\xB8\xE6</p></body></html>", "text/html; charset=gbk");
    });
    m_port = m_server.bind_to_any_port("127.0.0.1");
    QVERIFY(m_port > 0);
    m_serverThread = std::thread([this] { m_server.listen_after_bind(); });
    QTRY_VERIFY(m_server.is_running());
}

void TestMsgDlg::cleanupTestCase() {
    Plugin = nullptr;
    m_server.stop();
    m_serverThread.join();
}

// A notice a test left on the screen goes with it: the next test sees only its own.
void TestMsgDlg::cleanup() {
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() == QLatin1String("msgdlgToast"))
            w->close();
    }
}

void TestMsgDlg::noticeGoesAwayWithoutTakingFocus() {
    ShowNotice("复制成功", true, 10);
    QWidget* toast = visibleWidget("msgdlgToast");
    QVERIFY(toast);
    QVERIFY(toast->findChild<QLabel*>()->text() == "复制成功");
    QCOMPARE(QApplication::focusWidget(), m_edit);
    // Centred over the owner window.
    QCOMPARE(toast->geometry().center().x(), m_main->geometry().center().x());
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWidget("msgdlgToast"), 10000);
    QCOMPARE(QApplication::focusWidget(), m_edit);
    QVERIFY(m_platform.messageBoxes.isEmpty());
}

void TestMsgDlg::laterNoticeReplacesEarlier() {
    ShowNotice("第一条", true, 2000);
    ShowNotice("第二条通知", true, 2000);
    QCOMPARE(countWidgets("msgdlgToast"), 1);
    QCOMPARE(visibleWidget("msgdlgToast")->findChild<QLabel*>()->text(), "第二条通知");
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWidget("msgdlgToast"), 15000);
}

void TestMsgDlg::shortNoticeOnOneLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("oneLine");
    QTest::newRow("code copied") << "275105 验证码已复制" << true;
    QTest::newRow("blacklisted") << "加黑1个号码成功" << true;
    QTest::newRow("no such number") << "指定的号码不存在于系统中！" << true;
    QTest::newRow("longest notice") << "已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取" << false;
    QTest::newRow("long, with spaces")
        << "The number you asked for is busy right now, please try another number or wait a minute" << false;
}

void TestMsgDlg::shortNoticeOnOneLine() {
    QFETCH(QString, text);
    QFETCH(bool, oneLine);
    ShowNotice("x", true, 10);
    const int lineHeight = visibleWidget("msgdlgToast")->height();
    ShowNotice(text, true, 10);
    QWidget* toast = visibleWidget("msgdlgToast");
    auto* label = toast->findChild<QLabel*>();
    QCOMPARE(label->text(), text);
    if (oneLine) {
        QCOMPARE(toast->height(), lineHeight);
        return;
    }
    // Wrapped at the widest a notice may be.
    QVERIFY(toast->height() > lineHeight);
    QCOMPARE(toast->width(), 420);
}

void TestMsgDlg::noticeKeepsClearOfADialog() {
    // A notice over the window never covers a dialog open over it (nor the dialog's buttons).
    QDialog dialog(m_main.get());
    dialog.resize(320, 180);
    dialog.show();
    dialog.move(m_main->geometry().center() - dialog.rect().center());
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ShowNotice("已存在相同项目号码,请更换号码或项目！", true, 1000);
    QWidget* toast = visibleWidget("msgdlgToast");
    QVERIFY(toast);
    QVERIFY2(!toast->frameGeometry().intersects(dialog.frameGeometry()), qPrintable(QStringLiteral("notice %1,%2 %3x%4")
                                                                                        .arg(toast->x())
                                                                                        .arg(toast->y())
                                                                                        .arg(toast->width())
                                                                                        .arg(toast->height())));
    dialog.close();
    m_main->activateWindow(); // as it was for the tests after this one
    QTRY_VERIFY(m_main->isActiveWindow());
}

void TestMsgDlg::bubblePointsAtControlAndFollowsIt() {
    auto* area = new QScrollArea(m_main.get());
    area->setGeometry(0, 40, 400, 200);
    auto* content = new QWidget;
    content->resize(380, 600);
    auto* number = new QLineEdit(content);
    number->move(20, 100);
    area->setWidget(content);
    area->show();

    Plugin->FGuideInfo(number, "点击此处即可复制“号码”");
    QPointer<QWidget> bubble = visibleWidget("msgdlgGuide");
    QVERIFY(bubble);
    // Part of the window, over its controls: no window of its own that could float over dialogs or other
    // programs, or need a compositor for its see-through corners.
    QVERIFY(!bubble->isWindow());
    QCOMPARE(bubble->parentWidget(), m_main.get());
    QVERIFY(!bubble->testAttribute(Qt::WA_TranslucentBackground));
    QCOMPARE(bubble->accessibleName(), QStringLiteral("点击此处即可复制“号码”"));
    const auto below = [&] {
        return number->mapToGlobal(QPoint(0, number->height()));
    };
    const auto at = [&] {
        return bubble->mapToGlobal(QPoint(0, 0));
    };
    QCOMPARE(at().y(), below().y());
    QVERIFY(qAbs(at().x() - below().x()) < number->width());
    QVERIFY(m_main->rect().contains(bubble->geometry()));
    // The control stays a plain child: no native window was made for it.
    QVERIFY(!number->testAttribute(Qt::WA_NativeWindow));

    area->verticalScrollBar()->setValue(60); // the content moves up under the view
    QTRY_COMPARE(at().y(), below().y());
    // Scrolled out of the view, the control has nothing to point at.
    area->verticalScrollBar()->setValue(300);
    QTRY_VERIFY(bubble->isHidden());
    area->verticalScrollBar()->setValue(60);
    QTRY_VERIFY(bubble->isVisible());
    QCOMPARE(at().y(), below().y());

    // While another window is active (a dialog, another program) the bubble waits.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_VERIFY(bubble->isHidden());
    other.hide();
    m_main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
    QTRY_VERIFY(bubble->isVisible());

    // A control near the bottom of the window: the bubble stands above it, still inside the window.
    number->move(20, content->height() - number->height());
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    area->move(0, m_main->height() - area->height());
    QTRY_COMPARE(bubble->geometry().bottom() + 1, number->mapTo(m_main.get(), QPoint(0, 0)).y());
    QVERIFY(m_main->rect().contains(bubble->geometry()));
    area->move(0, 40);
    number->move(20, 100);
    area->verticalScrollBar()->setValue(0);

    // A click on the bubble closes it.
    QTRY_VERIFY(bubble->isVisible());
    QTest::mouseClick(m_main->windowHandle(), Qt::LeftButton, {}, bubble->geometry().center());
    QTRY_VERIFY(bubble.isNull());
    QCOMPARE(QApplication::focusWidget(), m_edit);

    // So does Escape, wherever the focus is in its window.
    Plugin->FGuideInfo(number, "点击此处即可复制“号码”");
    bubble = visibleWidget("msgdlgGuide");
    QVERIFY(bubble);
    QTest::keyClick(m_edit, Qt::Key_Escape);
    QTRY_VERIFY(bubble.isNull());

    Plugin->FGuideInfo(number, "点击此处即可复制“号码”");
    QVERIFY(visibleWidget("msgdlgGuide"));

    Plugin->FCloseGuide();
    QTRY_VERIFY(!visibleWidget("msgdlgGuide"));

    // The next bubble replaces nothing that is left over, and a closing control takes its bubble along.
    Plugin->FGuideInfo(number, "点击此处可复制“短信内容”");
    QVERIFY(visibleWidget("msgdlgGuide"));
    delete area;
    QTRY_VERIFY(!visibleWidget("msgdlgGuide"));
}

void TestMsgDlg::bubbleKeepsClearOfTheControlsBesideIt_data() {
    QTest::addColumn<bool>("controlAbove"); // a control of the page just above the frame (获取数量)
    QTest::newRow("nothing above") << false;
    QTest::newRow("a control above") << true;
}

void TestMsgDlg::bubbleKeepsClearOfTheControlsBesideIt() {
    // A task frame: the number, and under it the strip where a code will arrive as a button.
    QFETCH(bool, controlAbove);
    auto* frame = new QWidget(m_main.get());
    frame->setGeometry(300, 200, 300, 120);
    auto* number = new QLineEdit(frame);
    number->move(20, 50);
    frame->show();
    std::unique_ptr<QLineEdit> count;
    if (controlAbove) {
        count = std::make_unique<QLineEdit>(m_main.get());
        count->setGeometry(300, 200 + 50 - 40, 300, 36);
        count->show();
    }
    Plugin->FGuideInfo(number, "点击此处即可复制“号码”");
    QPointer<QWidget> bubble = visibleWidget("msgdlgGuide");
    QVERIFY(bubble);
    const int numberTop = number->mapTo(m_main.get(), QPoint(0, 0)).y();
    QCOMPARE(bubble->geometry().top(), numberTop + number->height()); // nothing to cover: below

    auto* code = new QPushButton(QStringLiteral("482913"), frame);
    code->move(20, 50 + number->height() + 4);
    code->show();
    const QRect codeArea(code->mapTo(m_main.get(), QPoint(0, 0)), code->size());
    if (controlAbove) {
        // Above it would cover that control instead: it stays where it was seen, and leaves the page's alone. (A
        // change of the frame's size has it look again at once.)
        frame->resize(frame->width(), frame->height() + 1);
        QCOMPARE(bubble->geometry().top(), numberTop + number->height());
    } else {
        QTRY_COMPARE(bubble->geometry().bottom() + 1, numberTop); // moved above, off the code
        QVERIFY(!bubble->geometry().intersects(codeArea));
    }
    QVERIFY(m_main->rect().contains(bubble->geometry()));

    Plugin->FCloseGuide();
    delete frame;
}

void TestMsgDlg::webPanelShowsHidesAndFails() {
    auto* host = new QWidget(m_main.get());
    host->setGeometry(10, 250, 500, 200);
    host->show();

    Plugin->FShowWebUrl(host, QString("http://127.0.0.1:%1/info/info.html").arg(m_port));
    auto* browser = host->findChild<QTextBrowser*>("msgdlgWebBrowser");
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains("系统公告"), 15000);
    QWidget* panel = visibleWidget("msgdlgWeb");
    QCOMPARE(panel->geometry(), host->rect());
    host->resize(600, 300);
    QTRY_COMPARE(panel->geometry(), host->rect());

    Plugin->FHideWebUrl(false);
    QVERIFY(!panel->isVisible());
    Plugin->FHideWebUrl(true);
    QVERIFY(panel->isVisible());

    // A dead address: a port that was just free, where nothing listens any more (a port still listening and never
    // answering would only show the notice once the panel's transfer limit has run out).
    int deadPort = 0;
    {
        const ScriptedServer gone;
        deadPort = gone.port();
    }
    Plugin->FShowWebUrl(host, QString("http://127.0.0.1:%1/info/info.html").arg(deadPort));
    QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains("信息页暂时无法打开"), 20000);
    QVERIFY(m_platform.messageBoxes.isEmpty());

    deleteWebPanel();
    QTRY_VERIFY(!host->findChild<QTextBrowser*>("msgdlgWebBrowser"));
    delete host;
}

namespace {

// The interface under root (inclusive) named name, or null.
QAccessibleInterface* accessibleNamed(QAccessibleInterface* root, const QString& name) {
    if (!root)
        return nullptr;
    if (root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface* found = accessibleNamed(root->child(i), name))
            return found;
    }
    return nullptr;
}

} // namespace

void TestMsgDlg::webPanelIsReadByAScreenReader() {
    // Over a list's viewport (the task list), the page is in the tree a screen reader walks: a text named for
    // what it is whose value is the page's text.
    auto* list = new QScrollArea(m_main.get());
    list->setGeometry(10, 250, 500, 200);
    list->show();
    Plugin->FShowWebUrl(list->viewport(), QString("http://127.0.0.1:%1/info/info.html").arg(m_port));
    auto* browser = list->findChild<QTextBrowser*>("msgdlgWebBrowser");
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains("系统公告"), 15000);
    QAccessibleInterface* page =
        accessibleNamed(QAccessible::queryAccessibleInterface(list), QStringLiteral("平台公告"));
    QVERIFY(page);
    QVERIFY(page->state().readOnly);
    QVERIFY2(page->text(QAccessible::Value).contains(QStringLiteral("系统公告")),
             qPrintable(page->text(QAccessible::Value)));
    deleteWebPanel();
    delete list;
}

void TestMsgDlg::webPageTrustsTheClientsAuthority() {
    // A host whose certificate only the client's own authority signed: refused until the client names it.
    const TestCa ca;
    QVERIFY(ca.valid());
    ScriptedServer server(ScriptedServer::Tls{ca.certFile(), ca.keyFile()});
    server.script(QStringLiteral("/info.html"), "<p>signed by the client's authority</p>", "text/html; charset=utf-8");
    const QString url = QStringLiteral("https://127.0.0.1:%1/info.html").arg(server.port());
    auto* host = new QWidget(m_main.get());
    host->setGeometry(10, 250, 500, 200);
    host->show();

    Plugin->FShowWebUrl(host, url);
    auto* browser = host->findChild<QTextBrowser*>("msgdlgWebBrowser");
    QVERIFY(browser);
    QTRY_VERIFY_WITH_TIMEOUT(browser->toPlainText().contains("信息页暂时无法打开"), 20000);
    deleteWebPanel(); // a panel's connections keep the trust they were made with
    QTRY_VERIFY(!host->findChild<QTextBrowser*>("msgdlgWebBrowser"));

    TPlugin::TrustAuthority(ca.caFile());
    Plugin->FShowWebUrl(host, url);
    browser = host->findChild<QTextBrowser*>("msgdlgWebBrowser");
    QVERIFY(browser);
    QTRY_VERIFY2_WITH_TIMEOUT(browser->toPlainText().contains("signed by the client's authority"),
                              qPrintable(browser->toPlainText()), 20000);
    TPlugin::TrustAuthority(QString());
    deleteWebPanel();
    delete host;
}

void TestMsgDlg::goneWindowsAreHarmless() {
    // Straight through the exports, as a client holding a stale handle would call them.
    QLibrary library(QStringLiteral(KELO_BIN_DIR) + "/libMsgDlg.so");
    const auto guide = reinterpret_cast<GuideInfoProc>(library.resolve("GuideInfo"));
    const auto web = reinterpret_cast<ShowWebUrlProc>(library.resolve("ShowWebUrl"));
    const auto notice = reinterpret_cast<ShowdlgInfoProc>(library.resolve("showdlgInfo"));
    QVERIFY(guide && web && notice);

    auto* gone = new QLineEdit(m_main.get());
    const MsgDlgHandle handle = TPlugin::HandleOf(gone);
    delete gone;
    guide(handle, "\xB5\xE3"); // GBK text
    web(handle, "http://127.0.0.1:1/");
    notice(nullptr, 1, handle, 10); // no text: nothing to show
    guide(0, nullptr);
    Plugin->FHideWebUrl(true);
    Plugin->FCloseGuide();
    deleteWebPanel();
    QVERIFY(!visibleWidget("msgdlgGuide") && !visibleWidget("msgdlgWeb") && !visibleWidget("msgdlgToast"));
}

void TestMsgDlg::missingLibraryFallsBackToMessageBox() {
    QTemporaryDir empty;
    SetAppDir(empty.path());
    TPlugin without(m_main.get());
    SetAppDir(QStringLiteral(KELO_BIN_DIR));
    QVERIFY(!without.Loaded());
    without.FShowdlgInfo("号码释放成功！", 1500, true);
    without.FGuideInfo(m_edit, "点击此处即可复制“号码”");
    without.FShowWebUrl(m_main.get(), "http://127.0.0.1:1/");
    QCOMPARE(m_platform.messageBoxes.size(), 1);
    QCOMPARE(m_platform.messageBoxes[0].text, "号码释放成功！");
    QCOMPARE(m_platform.messageBoxes[0].caption, "提示");
    QCOMPARE(m_platform.messageBoxes[0].kind, 1);
    QVERIFY(!visibleWidget("msgdlgGuide"));
}

QTEST_MAIN(TestMsgDlg)
#include "tst_msgdlg.moc"
