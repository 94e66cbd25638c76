/*
 * Qt Test suite for the request pipeline, run against a scripted local server held by a
 * PageFixture. init builds a fresh fixture and a wait window tied to its pipeline, and routes
 * every command used here to one recorder, so each answer a handler gets lands in `answers` in
 * arrival order. roundTrip sends a command and waits for that list to grow. The tests cover how
 * addresses are built, how the wait window shows and hides, cancelling, shared error answers,
 * nested dispatch, failed and foreign answers, time limits and charsets. `f->platform.advance`
 * moves the time that the request limits are measured against.
 */
#include "frmwait.h"
#include "pagefixture.h"
#include "servicerequest.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>

// Each test function gets its own fixture and wait window through init and cleanup, so no state
// carries over between test functions or data rows.
class TestPipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void addresses_data();
    void addresses();
    void noBaseUrlSendsNothing();
    void waitWindow_data();
    void waitWindow();
    void cancelBeforeAnswer_data();
    void cancelBeforeAnswer();
    void cancelAfterAnswer();
    void sharedErrors_data();
    void sharedErrors();
    void reentrantDispatch();
    void failedRequests_data();
    void failedRequests();
    void silentHost();
    void eachRequestItsOwnLimit();
    void foreignAnswers_data();
    void foreignAnswers();
    void charsets_data();
    void charsets();

private:
    // Sends cmd and waits for its handler; returns the answer it got.
    QString roundTrip(const QString& cmd, const TParams& params = {});

    // Owns the pipeline, the scripted server, the view and the recording platform; built in init
    // and dropped last in cleanup.
    std::unique_ptr<PageFixture> f;
    // Built over f->pipeline and handed to the view, so it must go before the fixture.
    std::unique_ptr<Tfmwait> wait;
    // Every answer any routed handler gets, in arrival order; roundTrip and the checks read how it
    // grows.
    QStringList answers;
};

void TestPipeline::init() {
    f = std::make_unique<PageFixture>();
    // The view reaches the window only through this pointer, which is how ExecCMD can show it.
    wait = std::make_unique<Tfmwait>(&f->pipeline);
    f->view.wait = wait.get();
    answers.clear();
    // One recorder shared by every route, so a test can count the answers from all commands
    // together.
    const auto record = [this](const QString& a) {
        answers.append(a);
    };
    for (const char* cmd : {"loginIn", "getUserInfos", "getfavpro", "getinfo"})
        f->pipeline.Route(QLatin1String(cmd), record);
    // For these two catalogue commands, waitWindow expects this text with "，请稍后..." added as the
    // window's label. getinfo, routed without a text, shows a generic one instead.
    f->pipeline.Route(QStringLiteral("getfavlist"), record, QStringLiteral("正在获取已收藏项目"));
    f->pipeline.Route(QStringLiteral("getprolist"), record, QStringLiteral("正在获取项目列表"));
}

void TestPipeline::cleanup() {
    // Cleared before the window is destroyed, so the view never holds a dangling pointer during
    // teardown.
    f->view.wait = nullptr;
    wait.reset();
    f.reset();
}

// Counts the answers before sending, so any growth means an answer arrived. It waits up to 20 s
// while processing events and returns a marker that no test expects, so a missing answer fails the
// comparison instead of hanging.
QString TestPipeline::roundTrip(const QString& cmd, const TParams& params) {
    const qsizetype before = answers.size();
    f->pipeline.ExecCMD(cmd, params);
    if (!QTest::qWaitFor([&] { return answers.size() > before; }, 20000))
        return QStringLiteral("<no answer>");
    // Assumes that nothing else answered in between; every caller has only this one request open.
    return answers.last();
}

// Rows pair a command and its parameters with the exact request target. loginIn carries only its
// own parameters; the other commands get uid=demo&token=tok42, which come from the fixture's login
// state, placed after the action.
void TestPipeline::addresses_data() {
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<TParams>("params");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("login, form A") << "loginIn" << TParams{{"uid", "demo"}, {"pwd", "demo123"}}
                                   << QByteArray("/http.aspx?action=loginIn&uid=demo&pwd=demo123");
    // Reserved characters are percent-encoded, not passed through: "a+b&c#d%e=f" becomes
    // "a%2Bb%26c%23d%25e%3Df", so the server still reads a single pwd value.
    QTest::newRow("password with & + # % =")
        << "loginIn" << TParams{{"uid", "demo"}, {"pwd", "a+b&c#d%e=f"}}
        << QByteArray("/http.aspx?action=loginIn&uid=demo&pwd=a%2Bb%26c%23d%25e%3Df");
    // With no parameters the fixed part still ends in '&', and the row pins that trailing
    // separator.
    QTest::newRow("no parameters, form B")
        << "getfavlist" << TParams{} << QByteArray("/http.aspx?action=getfavlist&uid=demo&token=tok42&");
    // Non-ASCII text goes out as percent-encoded UTF-8, and the blank as %20 rather than '+'.
    QTest::newRow("Chinese keyword with a blank")
        << "getfavpro" << TParams{{"type", "1"}, {"key", "淘宝 网"}}
        << QByteArray("/http.aspx?action=getfavpro&uid=demo&token=tok42&type=1&key=%E6%B7%98%E5%AE%9D%20%E7%BD%91");
    // An empty value is kept as "mobile=" rather than dropped, and parameters keep the order they
    // were given in.
    QTest::newRow("empty value")
        << "getinfo" << TParams{{"pid", "12"}, {"lock", "0"}, {"size", "1"}, {"mobile", ""}, {"cr", "0"}}
        << QByteArray("/http.aspx?action=getinfo&uid=demo&token=tok42&pid=12&lock=0&size=1&mobile=&cr=0");
}

void TestPipeline::addresses() {
    QFETCH(QString, cmd);
    QFETCH(TParams, params);
    QFETCH(QByteArray, target);
    f->server.script(cmd, "x");
    QCOMPARE(roundTrip(cmd, params), QStringLiteral("x"));
    // Exactly one request per ExecCMD, so a resend or duplicate would fail here.
    const auto sent = f->server.requestsOf(cmd);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].target, target);
    // Every value reaches the service unchanged.
    for (const auto& [name, value] : params)
        QCOMPARE(sent[0].params.value(name), value);
}

// With BaseUrl empty, ExecCMD must return at once: no request is left outstanding, the view is
// never switched and bhttpdone stays true.
void TestPipeline::noBaseUrlSendsNothing() {
    BaseUrl.clear();
    f->pipeline.ExecCMD(QStringLiteral("getinfo"), {});
    QCOMPARE(f->pipeline.Outstanding(), 0);
    QVERIFY(f->view.states.isEmpty());
    QVERIFY(f->pipeline.bhttpdone);
}

// `shown` says whether the wait window appears while the answer is held; `text` is its label when
// it does.
void TestPipeline::waitWindow_data() {
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("text");
    QTest::newRow("getfavlist") << "getfavlist" << true << "正在获取已收藏项目，请稍后...";
    QTest::newRow("getprolist") << "getprolist" << true << "正在获取项目列表，请稍后...";
    QTest::newRow("getinfo") << "getinfo" << true << "正在处理，请稍后...";
    QTest::newRow("loginIn") << "loginIn" << false << "";
    QTest::newRow("getUserInfos") << "getUserInfos" << false << "";
}

void TestPipeline::waitWindow() {
    QFETCH(QString, cmd);
    QFETCH(bool, shown);
    QFETCH(QString, text);
    f->server.script(cmd, "OK");
    // Holding the answer keeps the request pending, so the window's state can be checked before it
    // completes.
    f->server.hold(cmd);
    // A catalogue request first, so that its text must not stick to the next one.
    if (cmd == QLatin1String("getinfo")) {
        f->server.script(QStringLiteral("getprolist"), "0");
        roundTrip(QStringLiteral("getprolist"));
        f->view.states.clear();
    }
    const qsizetype before = answers.size();
    f->pipeline.ExecCMD(cmd, {});
    // The window appears synchronously inside ExecCMD, not after the request goes out.
    QCOMPARE(wait->isVisible(), shown);
    // The view gets false when the window shows; commands without a window leave it untouched
    // until they finish.
    QCOMPARE(f->view.states, shown ? QList<bool>{false} : QList<bool>{});
    if (shown)
        QCOMPARE(wait->findChild<QLabel*>(QStringLiteral("Panel1"))->text(), text);
    f->server.release();
    QTRY_COMPARE_WITH_TIMEOUT(answers.size(), before + 1, 20000);
    QVERIFY(!wait->isVisible());
    // Every command, with or without a window, ends by giving the view true.
    QCOMPARE(f->view.states.last(), true);
    QVERIFY(f->pipeline.bhttpdone);
}

void TestPipeline::cancelBeforeAnswer_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("a click on the link") << "click";
    QTest::newRow("Escape in a window of the program") << "escape";
    QTest::newRow("the link's press action, for a screen reader") << "press";
}

void TestPipeline::cancelBeforeAnswer() {
    QFETCH(QString, how);
    QWidget window; // the window the user works in: the wait window never takes the focus
    window.show();
    window.activateWindow();
    // The window must be active so that the Escape key press goes to it, since the wait window
    // never takes focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    f->server.script(QStringLiteral("getinfo"), "13800000000|ref");
    f->server.hold(QStringLiteral("getinfo"));
    f->pipeline.ExecCMD(QStringLiteral("getinfo"), {});
    QVERIFY(wait->isVisible());
    // Waits until the server has really received the request, so the cancel hits a request already
    // in flight.
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(QStringLiteral("getinfo")).size(), 1, 20000);

    // The link of the wait window.
    auto* link = wait->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(link);
    if (how == QLatin1String("click")) {
        QTest::mouseClick(link, Qt::LeftButton);
    } else if (how == QLatin1String("escape")) {
        QTest::keyClick(&window, Qt::Key_Escape);
    } else {
        // The link must present itself to assistive tools as a button named "取消" and respond to
        // the standard press action.
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(link);
        QCOMPARE(button->role(), QAccessible::Button);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("取消"));
        button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // All three ways cancel alike: the window hides, bhttpdone is set, the view is switched back,
    // and one notice box shows.
    QVERIFY(!wait->isVisible());
    QVERIFY(f->pipeline.bhttpdone);
    QCOMPARE(f->view.states, (QList<bool>{false, true}));
    QCOMPARE(f->platform.messageBoxes.size(), 1);
    QCOMPARE(f->platform.messageBoxes[0].text, QStringLiteral("操作已取消!!"));
    QCOMPARE(f->platform.messageBoxes[0].caption, QStringLiteral("提示"));

    // A new request goes out at once, while the abandoned one still waits at the service.
    f->server.script(QStringLiteral("getfavlist"), "null");
    // The abandoned request does not block the pipeline; a new one completes while the old one is
    // still held.
    QCOMPARE(roundTrip(QStringLiteral("getfavlist")), QStringLiteral("null"));
    // Cleared so the next check sees only what arrives after the held answer is released.
    answers.clear();

    // The service answers later: the handler never sees it, also not after a later request's answer.
    f->server.release();
    // The server confirms it did send the getinfo answer, so its absence from `answers` proves it
    // was dropped.
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("getinfo")), 1, 20000);
    f->server.script(QStringLiteral("getfavpro"), "0");
    QCOMPARE(roundTrip(QStringLiteral("getfavpro")), QStringLiteral("0"));
    QCOMPARE(answers, QStringList{QStringLiteral("0")});
    // CancelHttp reports false when nothing is left to cancel.
    QCOMPARE(f->pipeline.CancelHttp(), false);
    // With no wait window, Escape is the window's own again.
    QTest::keyClick(&window, Qt::Key_Escape);
    // Still one box: Escape with no wait window showing reaches no cancel path.
    QCOMPARE(f->platform.messageBoxes.size(), 1);
}

// Clicking the hidden window's link after the answer has arrived shows no notice and brings no
// second answer.
void TestPipeline::cancelAfterAnswer() {
    f->server.script(QStringLiteral("getinfo"), "13800000000|ref");
    QCOMPARE(roundTrip(QStringLiteral("getinfo")), QStringLiteral("13800000000|ref"));
    QTest::mouseClick(wait->findChild<QLabel*>(QStringLiteral("Label1")), Qt::LeftButton);
    QVERIFY(f->platform.messageBoxes.isEmpty());
    QCOMPARE(answers.size(), 1);
}

// An empty `message` means the answer must reach the handler. Matching is exact, so a trailing
// blank or a different case counts as ordinary data.
void TestPipeline::sharedErrors_data() {
    QTest::addColumn<QString>("cmd");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("message"); // empty: routed
    QTest::newRow("locked") << "getinfo" << QByteArray("account_is_locked") << "用户已被锁定！";
    QTest::newRow("parameter") << "getfavpro" << QByteArray("parameter_error") << "参数错误！";
    QTest::newRow("login error to getinfo") << "getinfo" << QByteArray("login_error") << "登录错误！";
    // The same login_error answer gives a different notice when the command is loginIn.
    QTest::newRow("login error to login") << "loginIn" << QByteArray("login_error") << "登录错误：用户名或密码不正确！";
    QTest::newRow("trailing blank is routed") << "getinfo" << QByteArray("login_error ") << "";
    QTest::newRow("other case is routed") << "getinfo" << QByteArray("Login_error") << "";
}

void TestPipeline::sharedErrors() {
    QFETCH(QString, cmd);
    QFETCH(QByteArray, answer);
    QFETCH(QString, message);
    f->server.script(cmd, answer);
    f->pipeline.ExecCMD(cmd, {});
    // Polls bhttpdone instead of using roundTrip, because in the error rows no handler ever gets
    // an answer.
    QTRY_VERIFY_WITH_TIMEOUT(f->pipeline.bhttpdone, 20000);
    if (message.isEmpty()) {
        QCOMPARE(answers, QStringList{QString::fromUtf8(answer)});
        QVERIFY(f->platform.messageBoxes.isEmpty());
        QCOMPARE(f->view.sharedErrors, 0);
    } else {
        QVERIFY(answers.isEmpty());
        QCOMPARE(f->platform.messageBoxes.size(), 1);
        QCOMPARE(f->platform.messageBoxes[0].text, message);
        QCOMPARE(f->platform.messageBoxes[0].caption, QStringLiteral("提示"));
        // Shared errors show a box of kind 1 and increment the view's sharedErrors counter exactly
        // once.
        QCOMPARE(f->platform.messageBoxes[0].kind, 1);
        QCOMPARE(f->view.sharedErrors, 1);
    }
    QVERIFY(!wait->isVisible());
}

void TestPipeline::reentrantDispatch() {
    // A handler that waits in a local event loop (as under a modal message box) while a second answer is
    // dispatched inside it: the lock lets the main thread in again.
    f->server.script(QStringLiteral("getinfo"), "first");
    f->server.script(QStringLiteral("getUserInfos"), "second");
    // Held, so its answer is released only from inside the getinfo handler.
    f->server.hold(QStringLiteral("getUserInfos"));
    QStringList order;
    f->pipeline.Route(QStringLiteral("getinfo"), [&](const QString& a) {
        order.append(a);
        f->server.release();
        QEventLoop modal;
        // A safety exit: if the nested answer never arrives, the loop quits after 20 s and the
        // order check fails.
        QTimer::singleShot(20000, &modal, &QEventLoop::quit);
        // Re-routing replaces the recorder for getUserInfos, so the second answer is caught inside
        // the running handler.
        f->pipeline.Route(QStringLiteral("getUserInfos"), [&](const QString& b) {
            order.append(b);
            modal.quit();
        });
        modal.exec();
        order.append(QStringLiteral("first done"));
    });
    // getUserInfos goes first but is held, so getinfo's answer is the first to be dispatched.
    f->pipeline.ExecCMD(QStringLiteral("getUserInfos"), {});
    f->pipeline.ExecCMD(QStringLiteral("getinfo"), {});
    QTRY_COMPARE_WITH_TIMEOUT(order.size(), 3, 30000);
    // "second" before "first done" proves the second handler ran while the first was still inside
    // its loop.
    QCOMPARE(order, (QStringList{"first", "second", "first done"}));
}

// An empty host means the fixture's own server; "blackhole" is replaced by a host that never
// accepts. atLeastMs is 90% of the connect limit, which leaves room for timer slack.
void TestPipeline::failedRequests_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("refused") << RefusingHost() << 200 << 0;
    QTest::newRow("error status") << QString() << 500 << 0;
    QTest::newRow("not found") << QString() << 404 << 0;
    QTest::newRow("never accepts") << QStringLiteral("blackhole") << 200 << FastTiming().requestConnectMs * 9 / 10;
}

void TestPipeline::failedRequests() {
    QFETCH(QString, host);
    QFETCH(int, status);
    QFETCH(int, atLeastMs);
    std::unique_ptr<BlackHole> hole;
    if (host == QLatin1String("blackhole")) {
        hole = std::make_unique<BlackHole>();
        host = hole->host();
    }
    // Points every request at the other host; the scripted answer below is then never reached.
    if (!host.isEmpty())
        BaseUrl = QStringLiteral("http://") + host + u'/';
    // The body would be valid data; only the status or the host makes the request fail.
    f->server.script(QStringLiteral("getinfo"), "13800000000|ref", "text/plain", status);
    QElapsedTimer timer;
    timer.start();
    // A failed request still reaches the handler, with an empty string instead of no answer.
    QCOMPARE(roundTrip(QStringLiteral("getinfo")), QString());
    // The connect time-out ends a connection attempt that is never answered.
    QVERIFY2(timer.elapsed() >= atLeastMs, qPrintable(QString::number(timer.elapsed())));
}

void TestPipeline::silentHost() {
    // A service that takes the request and never answers: the time limit ends it as a failed request.
    f->server.script(QStringLiteral("getinfo"), "late");
    f->server.hold(QStringLiteral("getinfo"));
    f->pipeline.ExecCMD(QStringLiteral("getinfo"), {});
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(QStringLiteral("getinfo")).size(), 1, 20000);
    // One millisecond short of the limit, the request is still open and the window still shows.
    f->platform.advance(Timing().requestLimitMs - 1);
    QVERIFY(!f->pipeline.bhttpdone);
    QVERIFY(wait->isVisible());

    f->platform.advance(1);
    // At the limit exactly, the handler gets an empty answer and all pipeline state is released.
    QCOMPARE(answers, QStringList{QString()});
    QVERIFY(f->pipeline.bhttpdone);
    QVERIFY(!wait->isVisible());
    QCOMPARE(f->pipeline.Outstanding(), 0);
    QVERIFY(!f->pipeline.CancelHttp());

    // The late answer reaches no handler.
    f->server.release();
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("getinfo")), 1, 20000);
    f->server.script(QStringLiteral("getfavpro"), "0");
    QCOMPARE(roundTrip(QStringLiteral("getfavpro")), QStringLiteral("0"));
    // Only the timed-out empty answer and the new one appear; the held reply was dropped.
    QCOMPARE(answers, (QStringList{QString(), QStringLiteral("0")}));
}

void TestPipeline::eachRequestItsOwnLimit() {
    // Requests out together, each sent at its own time, end at their own limits, in that order.
    f->server.hold(QStringLiteral("getUserInfos"));
    f->server.hold(QStringLiteral("getinfo"));
    f->pipeline.ExecCMD(QStringLiteral("getUserInfos"), {});
    // The second request starts 10 000 ms after the first. With limit L, the first ends at L and
    // the second at L + 10 000.
    f->platform.advance(10'000);
    f->pipeline.ExecCMD(QStringLiteral("getinfo"), {});
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(QStringLiteral("getinfo")).size(), 1, 20000);
    QCOMPARE(f->pipeline.Outstanding(), 2);
    // Total elapsed is 10 000 + (L − 10 000) = L, which is the first request's limit.
    f->platform.advance(Timing().requestLimitMs - 10'000);
    QCOMPARE(answers, QStringList{QString()});
    QCOMPARE(f->pipeline.Outstanding(), 1);
    // The first request to end hides the window, even though another request is still open.
    QVERIFY(!wait->isVisible()); // the first to end releases the window
    // One millisecond before the second request's limit, it is still open.
    f->platform.advance(10'000 - 1);
    QCOMPARE(answers.size(), 1);
    f->platform.advance(1);
    QCOMPARE(answers, (QStringList{QString(), QString()}));
    QCOMPARE(f->pipeline.Outstanding(), 0);
    // The global count agrees with the pipeline's own, so no request stays counted anywhere.
    QCOMPARE(OutstandingRequests(), 0);
    f->server.release();
}

// Rejected rows: an HTML content type, markup at the start after blanks, a 302 status, or control
// bytes. Accepted rows: plain text with tabs and line breaks, a '<' later in the text, and a 201
// status.
void TestPipeline::foreignAnswers_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("portal page") << QByteArray("<html><body>Sign in | Hotel WiFi</body></html>")
                                 << QByteArray("text/html; charset=utf-8") << 200 << false;
    QTest::newRow("declared html without markup")
        << QByteArray("Welcome to the network") << QByteArray("text/html") << 200 << false;
    QTest::newRow("xhtml") << QByteArray("OK|tok") << QByteArray("application/xhtml+xml") << 200 << false;
    QTest::newRow("markup declared plain")
        << QByteArray(" \r\n<!DOCTYPE html>a|b") << QByteArray("text/plain") << 200 << false;
    QTest::newRow("redirect with a bar") << QByteArray("13800000000|moved") << QByteArray("text/plain") << 302 << false;
    // The explicit length keeps the embedded zero byte, which the string constructor alone would
    // stop at.
    QTest::newRow("binary junk") << QByteArray("\x89PNG\x1a\x00\x01|x", 9) << QByteArray("text/plain") << 200 << false;
    QTest::newRow("escape sequence") << QByteArray("OK|\x1b[31mred") << QByteArray("text/plain") << 200 << false;
    QTest::newRow("DEL") << QByteArray("OK|a\x7f") << QByteArray("text/plain") << 200 << false;
    QTest::newRow("tab and line breaks") << QByteArray("2\r\n1`a\tb`\n") << QByteArray("text/plain") << 200 << true;
    QTest::newRow("a bracket later") << QByteArray("message|a<b") << QByteArray("text/plain") << 200 << true;
    QTest::newRow("201") << QByteArray("OK") << QByteArray("text/plain; charset=gbk") << 201 << true;
}

void TestPipeline::foreignAnswers() {
    // Whatever answers instead of the service (a captive portal, a proxy, a broken host) is a failed request,
    // never data.
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(int, status);
    QFETCH(bool, accepted);
    f->server.script(QStringLiteral("getinfo"), body, contentType, status);
    // A rejected answer reaches the handler as an empty string, just like any other failed
    // request.
    QCOMPARE(roundTrip(QStringLiteral("getinfo")), accepted ? QString::fromUtf8(body) : QString());
}

// The two legacy-encoded rows must decode to the same text as the UTF-8 ones. The charset name is
// matched regardless of case and of surrounding quotes, and a missing charset means UTF-8.
void TestPipeline::charsets_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QString>("text");
    const QString message = QStringLiteral("message|余额不足，请先充值");
    QTest::newRow("gbk declared")
        << QByteArray("message|\xD3\xE0\xB6\xEE\xB2\xBB\xD7\xE3\xA3\xAC\xC7\xEB\xCF\xC8\xB3\xE4\xD6\xB5")
        << QByteArray("text/plain; charset=gbk") << message;
    QTest::newRow("GB2312 declared, quoted")
        << QByteArray("message|\xD3\xE0\xB6\xEE\xB2\xBB\xD7\xE3\xA3\xAC\xC7\xEB\xCF\xC8\xB3\xE4\xD6\xB5")
        << QByteArray("text/plain; charset=\"GB2312\"") << message;
    QTest::newRow("utf-8 declared") << message.toUtf8() << QByteArray("text/plain; charset=utf-8") << message;
    QTest::newRow("nothing declared") << message.toUtf8() << QByteArray("text/plain") << message;
}

void TestPipeline::charsets() {
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(QString, text);
    f->server.script(QStringLiteral("getinfo"), body, contentType);
    QCOMPARE(roundTrip(QStringLiteral("getinfo")), text);
}

QTEST_MAIN(TestPipeline)
#include "tst_pipeline.moc"
