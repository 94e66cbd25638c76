/*
 * Drives the number-getting page (Tfrmcode) end to end through a PageFixture whose scripted server
 * answers each action by name and counts requests and answers. Plug-in calls, message boxes,
 * opened URLs and the wait view's states are recorded so each test can compare them. init builds a
 * new fixture, window, page and specified-number dialog for every test and scripts default poll
 * and account-figure answers. cleanup tears these down in reverse, so the history store outlives
 * the page that records into it. Most tests load favourites, choose a project, press the get
 * button, then inspect the frames, the notices and the requests the server received.
 */
#include "clockstep.h"
#include "dllimport.h"
#include "framecode.h"
#include "framemob.h"
#include "frmgetone.h"
#include "historystore.h"
#include "pagefixture.h"
#include "pluginrecorder.h"
#include "polltimer.h"
#include "readability.h"
#include "taskrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Favourites answer with CRLF lines of backtick-separated fields (id, name, link, price, type, one
// more, notes, receiving numbers). The first line announces 3, but the last entry's
// receiving-number field is empty, and the picker test expects only the first two to be listed.
const QByteArray kFavourites = "3\r\n"
                               "1001`淘宝`www.taobao.com/reg`0.5`0`x`注意 事项`10690000\r\n"
                               "1002`京东`HTTPS://jd.com`1`2`x`说明`10690001,10690002\r\n"
                               "1003`缺一项`u`1`0`x`少了收信号码`\r\n";

} // namespace

// The get-code page with its real pipeline against a scripted loopback service: the favourite picker, the
// number requests and their answers, task frames, the specified-number dialog, release and blacklist.
class TestFramecode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void tabVisitsTheFramesAsTheyRead();
    void picker_data();
    void picker();
    void notes();
    void reloadKeepsChoice_data();
    void reloadKeepsChoice();
    void search();
    void requestText_data();
    void requestText();
    void noProjectChosen();
    void sizeRules();
    void answerNotices_data();
    void answerNotices();
    void framesStack();
    void numberRequestWaits_data();
    void numberRequestWaits();
    void framesOnWhite();
    void readableInDark();
    void chargesRefreshFigures();
    void numberListLimits_data();
    void numberListLimits();
    void firstGuide();
    void specifiedNumber();
    void releaseAll_data();
    void releaseAll();
    void asksForWhatFits();
    void limitReachedWithFewerShown_data();
    void limitReachedWithFewerShown();
    void frameLinks_data();
    void frameLinks();
    void withoutPlugin();
    void wheel();
    void historyOfEachEnd_data();
    void historyOfEachEnd();
    void sendOnlyTaskDoneWhenDelivered();
    void restoredTasks();
    void manyRestoredTasks();
    void framesOutOfView();

private:
    // Looks a widget up by object name anywhere under the page; findChild gives nullptr when the
    // name is absent, so a renamed widget fails at the first use.
    template <typename T> T* child(const char* name) const { return page->findChild<T*>(QLatin1String(name)); }
    void loadFavourites(const QByteArray& answer = kFavourites);
    // count open tasks of "demo" started ageMs ago, keys r0, r1...
    QList<TOpenTask> openTasks(int count, qint64 ageMs) const;
    // Index 0 of cbopro is the header item (a count or the no-records text), so real projects
    // start at 1 in the order the favourites answer lists them.
    void choose(int item) { child<QComboBox>("cbopro")->setCurrentIndex(item); }
    // Requests numbers with the answer given and waits until it has been handled.
    void getNumbers(const QByteArray& answer);
    QStringList notices();
    QStringList frameNames() const;

    // Fixture holding the scripted server, the request pipeline, client, settings, platform
    // recorder, user figures and account; every test reaches the service only through it.
    std::unique_ptr<PageFixture> f;
    std::unique_ptr<PluginRecorder> recorder;
    std::unique_ptr<QWidget> window;
    // Owned by window as its parent, so window.reset() in cleanup destroys it; historyOfEachEnd
    // deletes it directly and sets it to null first.
    Tfrmcode* page = nullptr;
    std::unique_ptr<QTemporaryDir> historyDir;
    std::unique_ptr<THistoryStore> history; // outlives the page that records into it
    std::unique_ptr<TTaskRecorder> taskRecorder;
    // The requests for the account figures the service has had (each one once every request out has ended).
    int userInfos() const {
        // WaitForRequests drains the requests still out; if it fails the result is -1, so a count
        // comparison fails instead of reading a number taken mid-flight.
        return WaitForRequests() ? static_cast<int>(f->server.requestsOf(QStringLiteral("getUserInfos")).size()) : -1;
    }
    // The figures the service answers: the account's limit as the test set it.
    void scriptFigures() {
        // The limit is the last semicolon field, and QByteArray::number reads MaxMobNum now, so
        // tests that change the limit must call this again before the page asks for figures.
        f->server.script(QStringLiteral("getUserInfos"), "demo;0;100.00;" + QByteArray::number(f->user.MaxMobNum));
    }
    // Number of FirstTipShown signals seen; firstGuide expects exactly one across two successful
    // requests.
    int firstTips = 0;
    // Paths from ServicePageWanted, in order; the picker rows compare them with the add-project
    // page they expect.
    QStringList mainUrls;
};

void TestFramecode::init() {
    f = std::make_unique<PageFixture>();
    recorder = std::make_unique<PluginRecorder>();
    // The get key is the word the poll answers in chargesRefreshFigures contain; settings are made
    // before the page is built so it sees them from the start.
    f->sys.SetGetKey(QStringLiteral("验证码"));
    f->sys.SetGetCodeTime(1);
    firstTips = 0;
    mainUrls.clear();

    window = std::make_unique<QWidget>();
    window->resize(900, 500);
    // The page is parented to window, so it and all its frames go when window is reset.
    page = new Tfrmcode(&f->pipeline, &f->client, &f->sys, window.get());
    page->resize(900, 500);
    // The counting lambdas are connected before any request, so a signal fired by the first answer
    // is not lost.
    connect(page, &Tfrmcode::FirstTipShown, this, [this] { ++firstTips; });
    connect(page, &Tfrmcode::ServicePageWanted, this, [this](const QString& s) { mainUrls << s; });
    // The specified-number dialog lives under the same window but is deleted explicitly first in
    // cleanup, then the global is cleared for the next test.
    FrmGetOne = new TFrmGetOne(window.get());
    window->show();
    // Default poll answer: frames that poll in tests not about codes get a plain OK with no code
    // text.
    f->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK");
    scriptFigures();
    // Drops plug-in calls made while building the page, so notices() and recorder checks see only
    // what the test triggers.
    recorder->take();
}

void TestFramecode::cleanup() {
    // The order matters: the dialog first, then the window with the page, then pending deleteLater
    // objects such as removed frames. Only after that do the task recorder and store go, so no
    // frame records into a destroyed store.
    delete FrmGetOne;
    FrmGetOne = nullptr;
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    taskRecorder.reset();
    history.reset();
    historyDir.reset();
    recorder.reset();
    f.reset();
}

void TestFramecode::loadFavourites(const QByteArray& answer) {
    f->server.script(QStringLiteral("getfavpro"), answer);
    // Counting answers before the call lets the wait end on this answer only, not on one from an
    // earlier load in the same test.
    const int before = f->server.answered(QStringLiteral("getfavpro"));
    page->GetFavProlist(0, QString());
    // Both conditions are needed: the server may count the answer before the page has handled it
    // and set bhttpdone again.
    QTRY_VERIFY_WITH_TIMEOUT(f->server.answered(QStringLiteral("getfavpro")) > before && f->pipeline.bhttpdone, 20000);
}

// The page reads project, size, lock and carrier when btnget is clicked, so callers set those
// widgets first; the answer is scripted before the click for the same reason.
void TestFramecode::getNumbers(const QByteArray& answer) {
    f->server.script(QStringLiteral("getinfo"), answer);
    const int before = f->server.answered(QStringLiteral("getinfo"));
    QTest::mouseClick(child<QPushButton>("btnget"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(f->server.answered(QStringLiteral("getinfo")) > before && f->pipeline.bhttpdone, 20000);
}

void TestFramecode::tabVisitsTheFramesAsTheyRead() {
    // Two requests, newest on top: Tab must reach the frames top to bottom, each one's controls together.
    loadFavourites();
    // Item 2 is project 1002; three frames come from a two-number answer and then a one-number
    // answer.
    choose(2);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("2"));
    getNumbers("13800000001;13800000002|x");
    child<QLineEdit>("edtnum")->setText(QStringLiteral("1"));
    getNumbers("13800000003|x");
    const QList<Tframemob*> frames = page->Frames();
    QCOMPARE(frames.size(), 3);
    QList<Tframemob*> visited;
    QWidget* w = page->window();
    // Walks the focus chain from the window round to itself; each time the chain enters a frame
    // not seen last, that frame is appended, so visited lists frames in Tab order.
    do {
        w = w->nextInFocusChain();
        // Widgets that Tab cannot reach are skipped, so labels inside a frame do not count as the
        // chain entering it.
        if (!(w->focusPolicy() & Qt::TabFocus))
            continue;
        Tframemob* in = nullptr;
        // A focusable widget belongs to the frame it is, or the frame it lies inside; widgets
        // outside every frame leave in null and are ignored.
        for (Tframemob* frame : frames)
            if (frame == w || frame->isAncestorOf(w))
                in = frame;
        // Entering a frame already visited means its controls are reached in two separate runs,
        // which the check rejects.
        if (in && (visited.isEmpty() || visited.last() != in)) {
            QVERIFY2(!visited.contains(in), "a frame's controls are split in the chain");
            visited << in;
        }
    } while (w != page->window());
    // Frames() lists newest first, which is top to bottom, so equality means Tab follows the
    // visual order.
    QCOMPARE(visited, frames);
}

// Consumes the recorder's calls, so a second call sees only newer ones; each showdlgInfo line is
// tab-separated and is reduced to its field 1 and field 4 joined by '@', e.g. "号码释放成功！@1000".
QStringList TestFramecode::notices() {
    QStringList out;
    for (const QString& line : recorder->take()) {
        if (line.startsWith(QLatin1String("showdlgInfo")))
            out << line.section(u'\t', 1, 1) + u'@' + line.section(u'\t', 4, 4);
    }
    return out;
}

// Frames are named task1, task2 ... in creation order, while Frames() lists newest first, so two
// requests of 1 and 2 numbers give task3, task2, task1.
QStringList TestFramecode::frameNames() const {
    QStringList out;
    for (Tframemob* f : page->Frames())
        out << f->objectName();
    return out;
}

// Each row gives the favourites answer, a search key typed beforehand and the queued message-box
// replies, then the expected picker items, questions asked, catalogue searches and service pages
// opened.
void TestFramecode::picker_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<int>>("boxAnswers");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("searched"); // in the catalogue
    QTest::addColumn<QStringList>("opened");

    const QString inCatalogue = QStringLiteral("收藏的项目中没有“淘宝”，是否在全部项目中搜索？");
    const QString addOne = QStringLiteral("没有相关的项目，是否立即添加一个项目？");
    // Type 0 is shown as 收短信 and type 2 as 收发短信; the header counts the listed entries, 2, not the
    // 3 announced.
    QTest::newRow("three announced, one line of 7 fields")
        << kFavourites << "" << QList<int>{} << QStringList{"共有2个项目", "淘宝 (收短信)", "京东 (收发短信)"}
        << QStringList{} << QStringList{} << QStringList{};
    // The first line is ignored as a count and blank lines are skipped: both entries appear, type
    // 1 as 发短信 and the unrecognised type 5 as 未知类型.
    QTest::newRow("number in line 1 is not the count")
        << QByteArray("1\n1`a`u`1`1`x`i`r\n\n2`b`u`1`5`x`i`r\n") << "" << QList<int>{}
        << QStringList{"共有2个项目", "a (发短信)", "b (未知类型)"} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("none") << QByteArray("0") << "" << QList<int>{} << QStringList{"暂无记录"} << QStringList{}
                          << QStringList{} << QStringList{};
    QTest::newRow("empty answer") << QByteArray() << "" << QList<int>{} << QStringList{"暂无记录"} << QStringList{}
                                  << QStringList{} << QStringList{};
    // With no match the page asks whether to search the whole catalogue; OK emits
    // CatalogueSearchWanted with the key trimmed of its outer spaces.
    QTest::newRow("search without match: the catalogue searches")
        << QByteArray("0") << " 淘宝 " << QList<int>{kIdOk} << QStringList{"暂无记录"} << QStringList{inCatalogue}
        << QStringList{"淘宝"} << QStringList{};
    // Cancelling the catalogue question leads to a second question; OK to that opens the
    // add-project page.
    QTest::newRow("search without match: add a project")
        << QByteArray("0") << "淘宝" << QList<int>{kIdCancel, kIdOk} << QStringList{"暂无记录"}
        << QStringList{inCatalogue, addOne} << QStringList{} << QStringList{"/User/Add_project.aspx"};
    QTest::newRow("search without match: neither")
        << QByteArray("0") << "淘宝" << QList<int>{kIdCancel, kIdCancel} << QStringList{"暂无记录"}
        << QStringList{inCatalogue, addOne} << QStringList{} << QStringList{};
}

// Replies are queued before loading because the questions are asked while the answer is handled,
// inside loadFavourites.
void TestFramecode::picker() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, key);
    QFETCH(QList<int>, boxAnswers);
    QFETCH(QStringList, items);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, searched);
    QFETCH(QStringList, opened);
    QStringList catalogueSearches;
    connect(page, &Tfrmcode::CatalogueSearchWanted, this, [&](const QString& k) { catalogueSearches << k; });
    child<QLineEdit>("edtkey")->setText(key);
    f->platform.answers = boxAnswers;
    loadFavourites(answer);
    auto* cbo = child<QComboBox>("cbopro");
    QStringList shown;
    for (int n = 0; n < cbo->count(); ++n)
        shown << cbo->itemText(n);
    QCOMPARE(shown, items);
    // Loading leaves the header selected, so no project is chosen until the user picks one.
    QCOMPARE(cbo->currentIndex(), 0);
    QStringList asked;
    for (const auto& box : std::as_const(f->platform.messageBoxes)) {
        asked << box.text;
        QCOMPARE(box.caption, QStringLiteral("提示"));
        QCOMPARE(box.kind, 4);
    }
    QCOMPARE(asked, questions);
    QCOMPARE(catalogueSearches, searched);
    QCOMPARE(mainUrls, opened);
    // With only the header selected there is no project link to show.
    QVERIFY(child<QLabel>("linklbl")->isHidden());
}

void TestFramecode::notes() {
    loadFavourites();
    auto* info = child<QLabel>("lblinfo");
    auto* link = child<QLabel>("linklbl");
    // The notes list id, name, price and notes from fields 1, 2, 4 and 7 of the chosen entry.
    choose(1);
    // Plain line breaks: a CR after each would draw as a blank at the start of the next line.
    QCOMPARE(info->text(), QStringLiteral("项目ID：1001\n项目名称 :淘宝\n项目单价 :0.5\n项目说明 :注意 事项\n"));
    QVERIFY(!link->isHidden());
    QVERIFY(!child<QLabel>("imglink")->isHidden());
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(f->platform.openedUrls, QStringList{"http://www.taobao.com/reg"});
    choose(2);
    QVERIFY(info->text().contains(QStringLiteral("项目单价 :1\n项目说明")));
    QTest::mouseClick(child<QLabel>("imglink"), Qt::LeftButton);
    // A link that already has a scheme, even in capitals, is opened unchanged; imglink opens the
    // same link as linklbl.
    QCOMPARE(f->platform.openedUrls.last(), QStringLiteral("HTTPS://jd.com"));
    choose(1);
    // Going back to the header clears the notes and hides the link again.
    choose(0);
    QVERIFY(info->text().isEmpty());
    QVERIFY(link->isHidden());
}

// After a reload the page keeps the chosen project when its id is still listed, here 1002 at index
// 2, and falls back to the header otherwise.
void TestFramecode::reloadKeepsChoice_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("notes");
    QTest::newRow("still offered") << kFavourites << 2 << "项目ID：1002";
    QTest::newRow("no longer offered") << QByteArray("1\n1001`淘宝`u`0.5`0`x`i`r\n") << 0 << "";
    QTest::newRow("no favourites left") << QByteArray("0") << 0 << "";
}

void TestFramecode::reloadKeepsChoice() {
    QFETCH(QByteArray, answer);
    QFETCH(int, index);
    QFETCH(QString, notes);
    loadFavourites();
    choose(2);
    // As after a favourites change on the catalogue page.
    loadFavourites(answer);
    QCOMPARE(child<QComboBox>("cbopro")->currentIndex(), index);
    QCOMPARE(child<QLabel>("lblinfo")->text().section(u'\n', 0, 0), notes);
    QCOMPARE(child<QLabel>("linklbl")->isHidden(), index == 0);
    if (index == 0)
        return;
    getNumbers("no_data"); // not "还没有选择项目"
    // The request carries the kept project's id, so the kept index is a real choice, not only a
    // selected row.
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).first().params.value("pid"), QStringLiteral("1002"));
}

void TestFramecode::search() {
    f->server.script(QStringLiteral("getfavpro"), "0");
    auto* key = child<QLineEdit>("edtkey");
    // Outer spaces are trimmed from the key sent, inner ones kept; Return in the key field starts
    // the search.
    key->setText(QStringLiteral("  淘 宝 "));
    // The empty result with a key triggers the catalogue question; Cancel ends the question
    // sequence with no further requests.
    f->platform.answers = {kIdCancel};
    QTest::keyClick(key, Qt::Key_Return);
    // Counts start at zero in each fixture, so 1 means this search alone has been answered.
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("getfavpro")), 1, 20000);
    key->clear();
    // With an empty key the search button reloads the favourites as a plain list: type 0 and an
    // empty key, and no question is asked.
    QTest::mouseClick(child<QPushButton>("btnsearch"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("getfavpro")), 2, 20000);
    const auto sent = f->server.requestsOf(QStringLiteral("getfavpro"));
    QCOMPARE(sent[0].params.value("type"), QStringLiteral("1"));
    QCOMPARE(sent[0].params.value("key"), QStringLiteral("淘 宝"));
    QCOMPARE(sent[1].params.value("type"), QStringLiteral("0"));
    QCOMPARE(sent[1].params.value("key"), QString());
}

// Each row gives the count typed, the lock box and the carrier index, and the query string
// expected after the uid and token the fixture supplies.
void TestFramecode::requestText_data() {
    QTest::addColumn<QString>("num");
    QTest::addColumn<bool>("lock");
    QTest::addColumn<int>("carrier");
    QTest::addColumn<QByteArray>("params");
    QTest::newRow("three, any operator") << "3" << false << 0 << QByteArray("pid=1001&lock=0&size=3&mobile=&cr=0");
    QTest::newRow("lock, China Mobile") << "1" << true << 2 << QByteArray("pid=1001&lock=1&size=1&mobile=&cr=2");
    // A size of 0 or an empty field is sent as 1; the carrier index goes out as cr unchanged, and
    // mobile stays empty for an ordinary request.
    QTest::newRow("0 asks for one") << "0" << false << 4 << QByteArray("pid=1001&lock=0&size=1&mobile=&cr=4");
    QTest::newRow("empty asks for one") << "" << false << 0 << QByteArray("pid=1001&lock=0&size=1&mobile=&cr=0");
}

void TestFramecode::requestText() {
    QFETCH(QString, num);
    QFETCH(bool, lock);
    QFETCH(int, carrier);
    QFETCH(QByteArray, params);
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(num);
    child<QCheckBox>("chklock")->setChecked(lock);
    child<QComboBox>("cbocr")->setCurrentIndex(carrier);
    getNumbers("no_data");
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).first().target,
             "/http.aspx?action=getinfo&uid=demo&token=tok42&" + params);
}

// With the header selected, both the get button and the specified-number button only show a
// notice: no request, no wait left open, no dialog.
void TestFramecode::noProjectChosen() {
    loadFavourites();
    recorder->take();
    QTest::mouseClick(child<QPushButton>("btnget"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("btngetone"), Qt::LeftButton);
    QCOMPARE(notices(), (QStringList{"还没有选择项目，请选择项目后再继续操作！@1000",
                                     "还没有选择项目，请选择项目后再继续操作！@1000"}));
    QVERIFY(f->pipeline.bhttpdone);
    QVERIFY(f->server.requestsOf(QStringLiteral("getinfo")).isEmpty());
    QVERIFY(!FrmGetOne->isVisible());
}

void TestFramecode::sizeRules() {
    auto* num = child<QLineEdit>("edtnum");
    auto* up = child<QSpinBox>("upnum");
    // Types into the count field and presses Return, returning what the field then holds, so each
    // check sees the value after the field's own rules ran.
    const auto leave = [&](const QString& typed) {
        num->clear();
        QTest::keyClicks(num, typed);
        QTest::keyClick(num, Qt::Key_Return);
        return num->text();
    };
    QCOMPARE(leave(QStringLiteral("a7b")), QStringLiteral("7"));  // only digits get in
    // "123" is cut to "12" by the two-character limit, then clamped to the spin box maximum, which
    // gives 10 here.
    QCOMPARE(leave(QStringLiteral("123")), QStringLiteral("10")); // two characters at most, then the maximum
    up->setMaximum(3);
    QCOMPARE(leave(QStringLiteral("5")), QStringLiteral("3"));
    // 0 is raised to 1 while the maximum is positive; with a maximum of 0 the field may hold 0.
    QCOMPARE(leave(QStringLiteral("0")), QStringLiteral("1"));
    up->setMaximum(0);
    QCOMPARE(leave(QStringLiteral("5")), QStringLiteral("0"));
    loadFavourites();
    choose(1);
    getNumbers("no_data");
    // Even with 0 in the field the request asks for one number.
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).first().params.value("size"), QStringLiteral("1"));
}

// Each service answer that yields no numbers maps to one notice and its display value after '@';
// unrecognised answers, including a lone number without a bar, fall back to the generic error.
void TestFramecode::answerNotices_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("notice");
    QTest::newRow("max_count_disable") << QByteArray("max_count_disable")
                                       << "已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取@2000";
    QTest::newRow("no_data") << QByteArray("no_data")
                             << "此项目系统暂时缺号，请联系客服或者稍后再试，系统不定时更新号码! @2000";
    QTest::newRow("mobile_notexists") << QByteArray("mobile_notexists") << "指定的号码不存在于系统中！@2000";
    QTest::newRow("mobile_busy") << QByteArray("mobile_busy") << "指定的号码繁忙，请稍后再试！！@2000";
    QTest::newRow("empty") << QByteArray() << "获取号码发生了错误，请稍后再试！@1000";
    QTest::newRow("one number without bar") << QByteArray("13800000001") << "获取号码发生了错误，请稍后再试！@1000";
    // A message answer shows everything after the first bar, later bars included.
    QTest::newRow("message, whole") << QByteArray("message|余额不足 请先充值|谢谢") << "余额不足 请先充值|谢谢@1000";
}

void TestFramecode::answerNotices() {
    QFETCH(QByteArray, answer);
    QFETCH(QString, notice);
    loadFavourites();
    choose(1);
    recorder->take();
    getNumbers(answer);
    QCOMPARE(notices(), QStringList{notice});
    QVERIFY(page->Frames().isEmpty());
    // A request that produced no numbers does not trigger an account-figures refresh.
    QCOMPARE(userInfos(), 0);
}

void TestFramecode::numberRequestWaits_data() {
    QTest::addColumn<QString>("end"); // how the wait ends
    QTest::addColumn<int>("frames");
    QTest::newRow("answered") << "answer" << 1;
    QTest::newRow("cancelled") << "cancel" << 0;
    QTest::newRow("signed out") << "sign-out" << 0;
}

void TestFramecode::numberRequestWaits() {
    // The number request is the page's own, and the user waits for it in the one wait window, which can give it up.
    QFETCH(QString, end);
    QFETCH(int, frames);
    loadFavourites();
    choose(1);
    f->server.script(QStringLiteral("getinfo"), "13800000001|x");
    // Holding the answer keeps the request open, so the test can cancel or sign out while the page
    // waits.
    f->server.hold(QStringLiteral("getinfo"));
    f->view.states.clear();
    QTest::mouseClick(child<QPushButton>("btnget"), Qt::LeftButton);
    // The click records one false state in the wait view at once, and bhttpdone drops while the
    // request is out.
    QCOMPARE(f->view.states, QList<bool>{false});
    QVERIFY(!f->pipeline.bhttpdone);
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(QStringLiteral("getinfo")).size(), 1, 20000);
    if (end == QLatin1String("cancel"))
        QVERIFY(f->pipeline.CancelHttp());
    else if (end == QLatin1String("sign-out"))
        f->pipeline.EndSession();
    if (end != QLatin1String("answer")) {
        QCOMPARE(f->view.states, (QList<bool>{false, true}));
        QVERIFY(f->pipeline.bhttpdone);
    }
    // The server still answers after a cancel; the page must then make no frames from it and hold
    // no numbers.
    f->server.release();
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("getinfo")), 1, 20000);
    QVERIFY(WaitForRequests());
    QTRY_VERIFY_WITH_TIMEOUT(f->pipeline.bhttpdone, 20000);
    // One wait: the figures asked for after the numbers show none (their end only says it again).
    QCOMPARE(f->view.states.mid(0, 2), (QList<bool>{false, true}));
    QVERIFY(!f->view.states.mid(2).contains(false));
    QCOMPARE(page->Frames().size(), frames); // a given-up answer makes none
    QCOMPARE(page->HeldNumbers(), frames);
}

void TestFramecode::framesStack() {
    loadFavourites();
    choose(2);
    // Project 1002 first, then project 1001 with lock on and two numbers: each answer's numbers
    // are added in order, each new frame on top.
    getNumbers("13800000000|0");
    QCOMPARE(frameNames(), QStringList{"task1"});
    QCOMPARE(userInfos(), 1);
    choose(1);
    child<QCheckBox>("chklock")->setChecked(true);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("2"));
    // Anything after the bar is ignored when numbers are read.
    getNumbers("13800000001;13800000002|anything else");
    QCOMPARE(frameNames(), (QStringList{"task3", "task2", "task1"}));
    QCOMPARE(userInfos(), 2);
    const QList<Tframemob*> frames = page->Frames();
    // The second number of the two-number answer is on top because it was added last.
    QCOMPARE(frames[0]->Mobile(), QStringLiteral("13800000002"));
    QCOMPARE(frames[1]->Mobile(), QStringLiteral("13800000001"));
    QCOMPARE(frames[0]->Task()->Pid(), QStringLiteral("1001"));
    QVERIFY(frames[0]->Task()->Locked());
    QCOMPARE(frames[0]->findChild<QGroupBox*>(QStringLiteral("gb"))->title(), QStringLiteral("淘宝"));
    // Frames have a fixed height of 74 pixels, which the list's layout relies on.
    QCOMPARE(frames[0]->height(), 74);
    QCOMPARE(frames[2]->Task()->Pid(), QStringLiteral("1002"));
    QVERIFY(!frames[2]->Task()->Locked());
    // The receiving-number box of a frame starts on the first number of its project's
    // comma-separated list.
    QCOMPARE(frames[2]->findChild<QComboBox*>(QStringLiteral("cborecv"))->currentText(), QStringLiteral("10690001"));
    // Laid out once for the whole answer, when the event loop next runs.
    QTRY_VERIFY(frames[0]->y() < frames[1]->y() && frames[1]->y() < frames[2]->y());
    const QStringList calls = recorder->take();
    // One HideWebUrl call with argument 0 is made for each frame created.
    QCOMPARE(calls.count(QStringLiteral("HideWebUrl\t0")), 3);
}

void TestFramecode::framesOnWhite() {
    loadFavourites();
    choose(1);
    getNumbers("13800000000|0");
    Tframemob* frame = page->Frames().first();
    // No style sheet reaches the frames: the style-sheet style would keep its rules for each of their widgets.
    QCOMPARE(frame->style(), QApplication::style());
    QCOMPARE(child<QWidget>("sbboxContents")->grab().toImage().pixelColor(1, 1), QColor(Qt::white));
    // The frame's labels keep their own colours on the white list: a blue link.
    const QImage link = frame->findChild<QLabel*>(QStringLiteral("Label3"))->grab().toImage();
    bool blue = false;
    // Scans the link label's pixels until one is strongly blue, enough to tell the link colour
    // from black text or the white background.
    for (int y = 0; y < link.height() && !blue; ++y)
        for (int x = 0; x < link.width() && !blue; ++x) {
            const QColor c = link.pixelColor(x, y);
            blue = c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    QVERIFY(blue);
}

void TestFramecode::readableInDark() {
    // The notes panel, the link and the frames in a dark theme: every text at 4.5:1 or better.
    const QPalette before = QApplication::palette();
    // The palette is set before the page shows anything, and put back at the end so later tests
    // get the previous one.
    QApplication::setPalette(DarkPalette());
    loadFavourites();
    choose(2);
    getNumbers("13800000001|0");
    // HardToRead returns the texts under page below the contrast limit; an empty list passes.
    QCOMPARE(HardToRead(page), QStringList());
    QApplication::setPalette(before);
}

void TestFramecode::chargesRefreshFigures() {
    const QString poll = QStringLiteral("getVcodeAndHoldMobilenum");
    loadFavourites();
    choose(1);
    // Every poll answer carries a code, but holding them lets all three first polls be in flight
    // together before any answer is handled.
    f->server.script(poll, "OK|验证码1234");
    f->server.hold(poll);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("3"));
    // Lock is on so the numbers keep polling after their first SMS, giving further SMS later in
    // the test.
    child<QCheckBox>("chklock")->setChecked(true); // each number takes further SMS
    getNumbers("13800000001;13800000002;13800000003|x");
    QCOMPARE(page->Frames().size(), 3);
    // The count already includes the refresh after the number request, so later checks compare
    // with this value rather than with a fixed number.
    const int before = userInfos(); // with the number request's own refresh
    // A second on the fixture clock starts one poll per frame, three in all.
    f->platform.advance(1000);
    QTRY_COMPARE_WITH_TIMEOUT(f->server.requestsOf(poll).size(), 3, 20000);
    // Three first SMS at once: the figures are asked for at once, and once more when the interval is over.
    f->server.release();
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(poll), 3, 20000);
    const QList<Tframemob*> frames = page->Frames();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(frames.begin(), frames.end(), [](Tframemob* f) { return !f->Task()->Sms().isEmpty(); }), 20000);
    // Three first SMS arriving together cause one refresh, not three.
    QCOMPARE(userInfos(), before + 1);
    auto* interval = page->findChild<TPollTimer*>(QStringLiteral("tmrfigures"));
    QVERIFY(interval && interval->isActive());
    // Worked through: one millisecond short of the interval nothing more is asked; at the interval
    // exactly one more request goes; the timer is still running.
    f->platform.advance(Timing().figuresIntervalMs - 1);
    QCOMPARE(userInfos(), before + 1);
    f->platform.advance(1);
    QCOMPARE(userInfos(), before + 2);
    QVERIFY(interval->isActive());
    // A further interval with no new first SMS stops the timer without asking again, leaving the
    // count at before + 2.
    f->platform.advance(Timing().figuresIntervalMs);
    QVERIFY(!interval->isActive());
    QCOMPARE(userInfos(), before + 2);
    // Further SMS on the numbers cost nothing: no refresh.
    QVERIFY(StepClock(f->platform, 3000));
    QVERIFY(WaitForRequests());
    QVERIFY(f->server.answered(poll) > 3);
    QTRY_VERIFY_WITH_TIMEOUT(frames.first()->Task()->Sms().size() > 1, 20000);
    QCOMPARE(userInfos(), before + 2);
}

// Rows give the count typed, the account limit and the answer; numbers lists the frames expected,
// newest first.
void TestFramecode::numberListLimits_data() {
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("maxMobNum");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("numbers"); // newest frame first
    // The trailing separator gives an empty entry that is dropped; "13800000002" is listed first
    // because it was added last.
    QTest::newRow("trailing separator") << "2" << 10 << QByteArray("13800000001;13800000002;|x")
                                        << QStringList{"13800000002", "13800000001"};
    // Of three asked, only the one non-empty entry makes a frame.
    QTest::newRow("empty entries") << "3" << 10 << QByteArray(";13800000001;;|x") << QStringList{"13800000001"};
    QTest::newRow("only separators") << "1" << 10 << QByteArray(";;|x") << QStringList{};
    // Asking 2 and receiving 3 keeps the first two of the answer and drops 13800000003.
    QTest::newRow("more than asked") << "2" << 10 << QByteArray("13800000001;13800000002;13800000003|x")
                                     << QStringList{"13800000002", "13800000001"};
    // Asking 5 with a limit of 1 keeps only the first number, so the account limit wins over both
    // the count asked and the count received.
    QTest::newRow("more than the account may hold")
        << "5" << 1 << QByteArray("13800000001;13800000002|x") << QStringList{"13800000001"};
}

void TestFramecode::numberListLimits() {
    QFETCH(QString, asked);
    QFETCH(int, maxMobNum);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, numbers);
    f->user.MaxMobNum = maxMobNum;
    // The figures answer must carry the new limit before the page reads it.
    scriptFigures();
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(asked);
    getNumbers(answer);
    QStringList shown;
    for (Tframemob* f : page->Frames())
        shown << f->Mobile();
    QCOMPARE(shown, numbers);
}

void TestFramecode::firstGuide() {
    // Arms the first-use guide; it is disarmed by the first answer that makes frames.
    page->SetFirst(true);
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("2"));
    getNumbers("13800000001;13800000002|x");
    QCOMPARE(firstTips, 1);
    QVERIFY(!page->FirstArmed());
    const QList<Tframemob*> frames = page->Frames();
    // Only the newest frame, at the top, carries the tip.
    QVERIFY(frames[0]->bshowtip);
    QVERIFY(!frames[1]->bshowtip);
    // The guide call names the native handle of that frame's number field, so the call text can
    // only be built once the frame exists.
    const QString at = QString::number(TPlugin::HandleOf(frames[0]->findChild<QWidget*>(QStringLiteral("edtmob"))));
    QVERIFY(recorder->take().contains("GuideInfo\t" + at + "\t点击此处即可复制“号码”"));
    // A second answer neither shows a second tip nor marks its frame.
    getNumbers("13800000003|x");
    QCOMPARE(firstTips, 1);
    QVERIFY(!page->Frames().first()->bshowtip);
    QVERIFY(!recorder->take().join(u'\n').contains(QStringLiteral("GuideInfo")));
}

void TestFramecode::specifiedNumber() {
    loadFavourites();
    choose(1);
    getNumbers("13800000001|x");
    child<QLineEdit>("edtnum")->setText(QStringLiteral("5"));
    recorder->take();
    // The dialog is reused from one opening to the next, so its widgets can be taken once before
    // it is opened.
    auto* edit = FrmGetOne->findChild<QLineEdit*>(QStringLiteral("EdtNum"));
    auto* ok = FrmGetOne->findChild<QPushButton*>(QStringLiteral("btnOK"));
    QStringList seen;
    bool stayedOpen = true;
    // The click on btngetone opens the dialog in its own event loop and returns only when it
    // closes; the queued lambda runs inside that loop and drives the dialog.
    QTimer::singleShot(0, this, [&] {
        // Ten digits are rejected: a notice, the dialog stays open and the text is selected for
        // retyping.
        edit->setText(QStringLiteral("1380000000")); // 10 digits
        QTest::mouseClick(ok, Qt::LeftButton);
        seen << notices();
        stayedOpen = stayedOpen && FrmGetOne->isVisible() && edit->hasSelectedText();
        // A number already held by a frame of the same project is rejected with its own notice.
        edit->setText(QStringLiteral("13800000001")); // held by a frame of this project
        QTest::mouseClick(ok, Qt::LeftButton);
        seen << notices();
        stayedOpen = stayedOpen && FrmGetOne->isVisible();
        edit->setText(QStringLiteral("13900000009"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // Scripted before the click, since the request goes out while the dialog handles the valid
    // number.
    f->server.script(QStringLiteral("getinfo"), "13900000009|x");
    QTest::mouseClick(child<QPushButton>("btngetone"), Qt::LeftButton);
    QVERIFY(stayedOpen);
    QCOMPARE(seen, (QStringList{"号码不正确!@1000", "已存在相同项目号码,请更换号码或项目！@1000"}));
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 2, 20000);
    QCOMPARE(
        f->server.requestsOf(QStringLiteral("getinfo")).last().target,
        QByteArray("/http.aspx?action=getinfo&uid=demo&token=tok42&pid=1001&lock=0&size=1&mobile=13900000009&cr=0"));

    // The same number under another project is accepted; the dialog kept the last number.
    choose(2);
    QString kept;
    QTimer::singleShot(0, this, [&] {
        kept = edit->text();
        edit->setText(QStringLiteral("13800000001"));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    f->server.script(QStringLiteral("getinfo"), "13800000001|x");
    QTest::mouseClick(child<QPushButton>("btngetone"), Qt::LeftButton);
    QCOMPARE(kept, QStringLiteral("13900000009"));
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 3, 20000);
    QCOMPARE(page->Frames().first()->Task()->Pid(), QStringLiteral("1002"));

    // Cancel sends nothing.
    const qsizetype sent = f->server.requestsOf(QStringLiteral("getinfo")).size();
    // Cancel closes the dialog with no request, and the pipeline is left free.
    QTimer::singleShot(0, this, [&] {
        QTest::mouseClick(FrmGetOne->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>("btngetone"), Qt::LeftButton);
    QVERIFY(f->pipeline.bhttpdone);
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).size(), sent);
}

void TestFramecode::releaseAll_data() {
    QTest::addColumn<QByteArray>("answer"); // empty: the service has stopped
    QTest::addColumn<bool>("released");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("action");
    // Only the exact answer OK counts as released; lower-case ok is a refusal.
    QTest::newRow("released") << QByteArray("OK") << true << "号码释放成功！@1000"
                              << "所有号码 已释放";
    QTest::newRow("service refuses") << QByteArray("ok") << false << "号码释放发生了错误！@1000"
                                     << "所有号码释放失败，号码仍在本页";
    // Pointing the account at a host that refuses connections gives its own failure text in the
    // action report.
    QTest::newRow("service stopped") << QByteArray() << false << "号码释放发生了错误！@1000"
                                     << "所有号码释放失败：无法连接服务器，号码仍在本页";
}

void TestFramecode::releaseAll() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, released);
    QFETCH(QString, notice);
    QFETCH(QString, action);
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("2"));
    getNumbers("13800000001;13800000002|x");
    if (answer.isEmpty())
        f->account.UseHost(RefusingHost());
    else
        f->server.script(QStringLiteral("ReleaseMobile"), answer);
    QStringList actions;
    connect(page, &Tfrmcode::ActionDone, this, [&actions](const QString& text) { actions << text; });
    recorder->take();
    // First click is answered with Cancel: the confirmation is asked, nothing is released and the
    // pipeline stays free.
    f->platform.answers = {kIdCancel};
    QTest::mouseClick(child<QPushButton>("btnfree"), Qt::LeftButton);
    QCOMPARE(f->platform.messageBoxes.last().text, QStringLiteral("释放号码会同时停止任务，是否释放所有号码？"));
    // kAskCautious is the box kind that puts Cancel first, since releasing ends the tasks.
    QCOMPARE(f->platform.messageBoxes.last().kind, kAskCautious); // releasing ends the tasks: Cancel first
    QCOMPARE(page->Frames().size(), 2);
    QVERIFY(f->pipeline.bhttpdone);

    f->platform.answers = {kIdOk};
    // Guarded pointer: it becomes null once the frame object has been destroyed.
    QPointer<Tframemob> first = page->Frames().first();
    QTest::mouseClick(child<QPushButton>("btnfree"), Qt::LeftButton);
    QCOMPARE(page->Frames().size(), 2); // until the service has released them
    // The progress report is emitted at once, before the service answers.
    QCOMPARE(actions, QStringList{"正在释放所有号码…"});
    QTRY_VERIFY_WITH_TIMEOUT(f->pipeline.bhttpdone, 20000);
    const QStringList calls = recorder->take();
    QStringList shown;
    for (const QString& line : calls) {
        if (line.startsWith(QLatin1String("showdlgInfo")))
            shown << line.section(u'\t', 1, 1) + u'@' + line.section(u'\t', 4, 4);
    }
    QCOMPARE(shown, QStringList{notice});
    QCOMPARE(actions.last(), action);
    // On failure the frames stay, their tasks keep waiting and the page still counts both numbers
    // as held.
    if (!released) {
        // Still held on the service: the frames and their tasks go on, and the next 释放所有 can free them.
        QCOMPARE(page->Frames().size(), 2);
        for (Tframemob* frame : page->Frames())
            QCOMPARE(frame->Task()->State(), TTaskState::Waiting);
        QCOMPARE(page->HeldNumbers(), 2);
        return;
    }
    QVERIFY(page->Frames().isEmpty());
    // Releasing all records HideWebUrl with argument 1, and the frames are later destroyed, which
    // nulls the guarded pointer.
    QVERIFY(calls.contains(QStringLiteral("HideWebUrl\t1")));
    QTRY_VERIFY(first.isNull());
    QCOMPARE(f->server.requestsOf(QStringLiteral("ReleaseMobile")).first().target,
             QByteArray("/http.aspx?action=ReleaseMobile&uid=demo&token=tok42&mobile="));
    // One figures refresh after the number request and one after the release.
    QCOMPARE(userInfos(), 2);
}

void TestFramecode::asksForWhatFits() {
    // Limit 3 with one number already held: asking for 10 goes out as size 2 (3 − 1), with a
    // notice saying 1 held, 2 left and 2 requested.
    f->user.MaxMobNum = 3;
    scriptFigures();
    loadFavourites();
    choose(1);
    getNumbers("13800000001|x");
    recorder->take();
    child<QLineEdit>("edtnum")->setText(QStringLiteral("10"));
    getNumbers("13800000002;13800000003|x");
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).last().params.value(QStringLiteral("size")),
             QStringLiteral("2"));
    QVERIFY(notices().contains(QStringLiteral("已占用1个号码，最多还可获取2个，本次获取2个@2000")));
    QCOMPARE(page->Frames().size(), 3);
    // Full: the request goes as asked, and the service's answer is what the user sees.
    getNumbers("max_count_disable");
    QCOMPARE(f->server.requestsOf(QStringLiteral("getinfo")).last().params.value(QStringLiteral("size")),
             QStringLiteral("10"));
    QCOMPARE(notices(), QStringList{"已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取@2000"});
}

// held is how many numbers the page shows when the service reports the limit of 3 reached; answer
// is the reply to the release-all question.
void TestFramecode::limitReachedWithFewerShown_data() {
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("released");
    QTest::newRow("1 of 3 shown, released") << 1 << int(kIdOk) << true;
    QTest::newRow("1 of 3 shown, kept") << 1 << int(kIdCancel) << false;
    QTest::newRow("none shown, released") << 0 << int(kIdOk) << true;
    QTest::newRow("all 3 shown") << 3 << int(kIdOk) << false;
}

void TestFramecode::limitReachedWithFewerShown() {
    QFETCH(int, held);
    QFETCH(int, answer);
    QFETCH(bool, released);
    f->user.MaxMobNum = 3;
    scriptFigures();
    loadFavourites();
    choose(1);
    if (held > 0) {
        child<QLineEdit>("edtnum")->setText(QString::number(held));
        // Builds an answer with the first held numbers, e.g. held 1 gives "13800000001|x".
        getNumbers(QStringList{"13800000001", "13800000002", "13800000003"}.mid(0, held).join(u';').toUtf8() + "|x");
        QCOMPARE(page->Frames().size(), held);
    }
    f->server.script(QStringLiteral("ReleaseMobile"), "OK");
    f->platform.answers = {answer};
    recorder->take();
    const qsizetype boxes = f->platform.messageBoxes.size();
    getNumbers("max_count_disable");
    // The page shows all 3, so no question is asked and only the limit notice is shown.
    if (held == 3) { // the page shows them all: the notice says where to release
        QCOMPARE(f->platform.messageBoxes.size(), boxes);
        QCOMPARE(notices(), QStringList{"已达到最大号码获取数，可点击“释放号码”按钮或等待任务结束后再获取@2000"});
        QCOMPARE(page->Frames().size(), 3);
        return;
    }
    QCOMPARE(f->platform.messageBoxes.size(), boxes + 1);
    // Fewer shown than the limit: the question names the limit and the count shown, and asks to
    // release all.
    QCOMPARE(f->platform.messageBoxes.last().text,
             QStringLiteral("已达到最大号码获取数（3个）：本页只有%1个号码，其余的可能来自上次登录或其他客户端。\n"
                            "是否释放所有号码（释放所有）？")
                 .arg(held));
    QCOMPARE(f->platform.messageBoxes.last().kind, kAskCautious);
    // Declining leaves the frames, frees the pipeline and sends no release.
    if (!released) {
        QCOMPARE(page->Frames().size(), held);
        QVERIFY(f->pipeline.bhttpdone);
        QVERIFY(f->server.requestsOf(QStringLiteral("ReleaseMobile")).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(QStringLiteral("ReleaseMobile")), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(page->Frames().isEmpty(), 20000); // once the service has released them
    // The release after the question is release-all: empty mobile.
    QCOMPARE(f->server.requestsOf(QStringLiteral("ReleaseMobile")).first().params.value(QStringLiteral("mobile")),
             QString());
    QStringList seen; // notices() takes what it returns: gathered, as the check runs more than once
    QTRY_VERIFY_WITH_TIMEOUT((seen += notices()).contains(QStringLiteral("号码释放成功！@1000")), 20000);
}

void TestFramecode::frameLinks_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("params");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("refreshed");
    // Label3 releases the frame's number and Label5 blacklists it under its project; the figures
    // are refreshed only when the action succeeds.
    QTest::newRow("release OK") << "Label3"
                                << "ReleaseMobile" << QByteArray("OK") << QByteArray("mobile=13800000002")
                                << "号码释放成功！@1000" << 1;
    QTest::newRow("release failed") << "Label3"
                                    << "ReleaseMobile" << QByteArray("ok") << QByteArray("mobile=13800000002")
                                    << "号码释放发生了错误！@1000" << 0;
    // The blacklist answer is the count added and appears in the notice; an answer that is not a
    // number, or is negative, is a failure.
    QTest::newRow("blacklist 2") << "Label5"
                                 << "addIgnoreList" << QByteArray("2") << QByteArray("pid=1001&mobiles=13800000002")
                                 << "加黑2个号码成功@1000" << 1;
    QTest::newRow("blacklist not a number") << "Label5"
                                            << "addIgnoreList" << QByteArray("error")
                                            << QByteArray("pid=1001&mobiles=13800000002") << "加黑号码失败@1000" << 0;
    QTest::newRow("blacklist negative") << "Label5"
                                        << "addIgnoreList" << QByteArray("-1")
                                        << QByteArray("pid=1001&mobiles=13800000002") << "加黑号码失败@1000" << 0;
}

void TestFramecode::frameLinks() {
    QFETCH(QString, link);
    QFETCH(QString, action);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, params);
    QFETCH(QString, notice);
    QFETCH(int, refreshed);
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("2"));
    getNumbers("13800000001;13800000002|x");
    const int figuresBefore = userInfos();
    f->server.script(action, answer);
    // The top frame holds 13800000002, the newer number, so the request names it.
    QPointer<Tframemob> top = page->Frames().first();
    recorder->take();
    QTest::mouseClick(top->findChild<QLabel*>(link), Qt::LeftButton);
    // The frame leaves the list on the click and is destroyed later; task1 is the frame left.
    QCOMPARE(frameNames(), QStringList{"task1"}); // gone at once, without waiting for the answer
    QTRY_VERIFY(top.isNull());
    QTRY_COMPARE_WITH_TIMEOUT(f->server.answered(action), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(f->pipeline.bhttpdone, 20000);
    QCOMPARE(f->server.requestsOf(action).first().target,
             "/http.aspx?action=" + action.toLatin1() + "&uid=demo&token=tok42&" + params);
    QCOMPARE(notices(), QStringList{notice});
    // Difference in figure requests: 1 after a success, 0 after a failure.
    QCOMPARE(userInfos() - figuresBefore, refreshed);
}

void TestFramecode::withoutPlugin() {
    // With no plug-in the notice comes as a message box of kind 1, and ShowWeb does nothing
    // visible.
    recorder.reset(); // no plug-in: notices become message boxes, the rest does nothing
    loadFavourites();
    choose(1);
    getNumbers("13800000001|x");
    QCOMPARE(page->Frames().size(), 1);
    page->ShowWeb();
    QTest::mouseClick(page->Frames().first()->findChild<QLabel*>(QStringLiteral("Label3")), Qt::LeftButton);
    // Waits for the release to be answered and the pipeline freed, so the box has been shown
    // before it is read.
    QTRY_VERIFY_WITH_TIMEOUT(f->pipeline.bhttpdone && f->server.answered(QStringLiteral("ReleaseMobile")) == 1, 20000);
    QCOMPARE(f->platform.messageBoxes.last().text, QStringLiteral("号码释放发生了错误！"));
    QCOMPARE(f->platform.messageBoxes.last().kind, 1);
}

void TestFramecode::wheel() {
    loadFavourites();
    choose(1);
    child<QLineEdit>("edtnum")->setText(QStringLiteral("3"));
    // Four answers of three numbers give 12 frames, enough to overflow the list so the bar has a
    // range.
    for (int n = 0; n < 4; ++n)
        getNumbers("13800000001;13800000002;13800000003|x");
    auto* bar = child<QScrollArea>("sbbox")->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    const int step = bar->singleStep();
    // A wheel event of -120, one notch down, is sent to the page itself, not the scroll area: the
    // page moves the list by one single step.
    QWheelEvent down(QPointF(5, 5), page->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(page, &down);
    QCOMPARE(bar->value(), step);
    QWheelEvent up(QPointF(5, 5), page->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
    // One notch up returns to the top.
    QCoreApplication::sendEvent(page, &up);
    QCOMPARE(bar->value(), 0);
}

// The slots defined below are declared in the class, so they are still found by moc and run in
// declaration order.
QTEST_MAIN(TestFramecode)
#include "tst_framecode.moc"

void TestFramecode::historyOfEachEnd_data() {
    // Each ending of a task maps to the outcome its history row gets; ending the client leaves the
    // task Open so it can be offered again.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("outcome");
    QTest::newRow("code received") << "code" << int(TTaskOutcome::CodeReceived);
    QTest::newRow("released") << "Label3" << int(TTaskOutcome::Released);
    QTest::newRow("blacklisted") << "Label5" << int(TTaskOutcome::Blacklisted);
    QTest::newRow("five minutes over") << "budget" << int(TTaskOutcome::BudgetOver);
    QTest::newRow("all released") << "btnfree" << int(TTaskOutcome::Released);
    QTest::newRow("signed out") << "reset" << int(TTaskOutcome::Removed);
    QTest::newRow("client ended") << "end" << int(TTaskOutcome::Open);
}

void TestFramecode::historyOfEachEnd() {
    QFETCH(QString, ending);
    QFETCH(int, outcome);
    historyDir = std::make_unique<QTemporaryDir>();
    // A store in a temporary directory per test, kept in members so cleanup destroys it after the
    // page.
    history = std::make_unique<THistoryStore>(historyDir->filePath(QStringLiteral("history.db")));
    THistoryStore* store = history.get();
    taskRecorder = std::make_unique<TTaskRecorder>(store);
    // The page records each task it starts and ends through taskRecorder.
    page->RecordTasks(taskRecorder.get());
    f->server.script(QStringLiteral("ReleaseMobile"), "OK");
    f->server.script(QStringLiteral("addIgnoreList"), "1");
    loadFavourites();
    choose(1);
    child<QComboBox>("cbocr")->setCurrentIndex(2);
    // The wall clock is read before the request; the row's start must equal it because the clock
    // is not advanced during the request.
    const qint64 obtainedAt = f->platform.wall;
    getNumbers("13800000001|0");
    Tframemob* frame = page->Frames().first();
    if (ending == QLatin1String("code")) {
        // The code is taken as the digits from the SMS, and the whole text is stored beside it.
        f->server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|【淘宝】验证码 482913");
        QVERIFY(StepClock(f->platform, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(frame->Task()->State(), TTaskState::Received, 20000);
    } else if (ending.startsWith(QLatin1String("Label"))) {
        QTest::mouseClick(frame->findChild<QLabel*>(ending), Qt::LeftButton);
    } else if (ending == QLatin1String("budget")) {
        // Advancing by the task's budget times the task out, which the history records as
        // BudgetOver.
        f->platform.advance(TNumberTask::kBudgetMs);
        QTRY_COMPARE_WITH_TIMEOUT(frame->Task()->State(), TTaskState::TimedOut, 30000);
    } else if (ending == QLatin1String("btnfree")) {
        QTest::mouseClick(child<QPushButton>("btnfree"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->Frames().isEmpty(), 20000); // once the service has released them
    } else if (ending == QLatin1String("reset")) {
        page->ResetPage();
    } else {
        // Deleting the page ends its frames as the program's end would; their tasks stay open in
        // the history.
        delete page; // the page and its frames go as at the end of the program
        page = nullptr;
    }
    // An empty filter returns every row; exactly one is expected whatever the ending.
    const QList<THistoryRow> rows = store->Search({});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].account, QStringLiteral("demo"));
    QCOMPARE(rows[0].project, QStringLiteral("淘宝"));
    QCOMPARE(rows[0].mobile, QStringLiteral("13800000001"));
    QCOMPARE(rows[0].startedMs, obtainedAt);
    QCOMPARE(rows[0].outcome, TTaskOutcome(outcome));
    if (ending == QLatin1String("code")) {
        QCOMPARE(rows[0].code, QStringLiteral("482913"));
        QCOMPARE(rows[0].text, QStringLiteral("【淘宝】验证码 482913"));
    }
    // Only an Open outcome leaves an open task, carrying the project, the carrier index 2 chosen
    // above and the project's receiving number.
    const QList<TOpenTask> open = store->OpenTasks(QStringLiteral("demo"), 0);
    QCOMPARE(open.size(), outcome == int(TTaskOutcome::Open) ? 1 : 0);
    if (!open.isEmpty()) {
        QCOMPARE(open[0].task.pid, QStringLiteral("1001"));
        QCOMPARE(open[0].task.carrier, 2);
        QCOMPARE(open[0].task.recvMobiles, QStringLiteral("10690000"));
    }
}

void TestFramecode::sendOnlyTaskDoneWhenDelivered() {
    // A number taken only to send from: the SMS sent shows in the history, and the task is done once delivered.
    historyDir = std::make_unique<QTemporaryDir>();
    history = std::make_unique<THistoryStore>(historyDir->filePath(QStringLiteral("history.db")));
    taskRecorder = std::make_unique<TTaskRecorder>(history.get());
    page->RecordTasks(taskRecorder.get());
    f->server.script(QStringLiteral("sendSms"), "OK");
    f->server.script(QStringLiteral("getSmsStatus"), "succ");
    // Type 1 marks the project as send only; its receiving number becomes the SMS recipient.
    loadFavourites("1\r\n1004`短信平台`u`1`1`x`发短信`10690009\r\n");
    choose(1);
    getNumbers("13800000001|0");
    Tframemob* frame = page->Frames().first();
    frame->findChild<QLineEdit*>(QStringLiteral("edtsms"))->setText(QStringLiteral("注册 abc"));
    QTest::mouseClick(frame->findChild<QPushButton*>(QStringLiteral("btnsend")), Qt::LeftButton);
    // The sendSms answer is followed by a delivery check on the next clock step; the succ status
    // turns the send button's text to 发送成功.
    QVERIFY(StepClock(f->platform, 1000)); // the delivery check
    QTRY_COMPARE_WITH_TIMEOUT(frame->findChild<QPushButton*>(QStringLiteral("btnsend"))->text(),
                              QStringLiteral("发送成功"), 20000);
    const QList<THistoryRow> rows = history->Search({});
    QCOMPARE(rows.size(), 1);
    QVERIFY(rows[0].sent);
    QCOMPARE(rows[0].recipient, QStringLiteral("10690009"));
    QCOMPARE(rows[0].text, QStringLiteral("注册 abc"));
    QCOMPARE(SendStateText(rows[0].sendState), QStringLiteral("发送成功"));
    QCOMPARE(rows[0].outcome, TTaskOutcome::SmsSent);
    // Once delivered the task is done, so no open task remains to restore.
    QVERIFY(history->OpenTasks(QStringLiteral("demo"), 0).isEmpty()); // nothing to offer after a restart
}

void TestFramecode::restoredTasks() {
    // Two tasks of a client that ended: one a minute old with an SMS on a kept number, one four minutes old.
    TOpenTask kept;
    kept.task.key = QStringLiteral("k1");
    kept.task.pid = QStringLiteral("1002");
    kept.task.project = QStringLiteral("京东");
    kept.task.protype = 2;
    kept.task.mobile = QStringLiteral("13800000007");
    kept.task.lock = true;
    kept.task.recvMobiles = QStringLiteral("10690001,10690002");
    // One minute old with a five-minute budget: its label reads 4:00 (5:00 − 1:00); the older
    // task, 240 s old, reads 1:00.
    kept.task.startedMs = f->platform.wall - 60'000;
    kept.sms = {{f->platform.wall - 30'000, QStringLiteral("验证码1111"), QStringLiteral("1111")}};
    TOpenTask older;
    older.task.key = QStringLiteral("k2");
    older.task.pid = QStringLiteral("1001");
    older.task.project = QStringLiteral("淘宝");
    older.task.mobile = QStringLiteral("13800000008");
    older.task.startedMs = f->platform.wall - 240'000;
    page->RestoreTasks({kept, older});
    // RestoreTasks puts the last restored on top, so frames[0] is the older task and frames[1] the
    // kept one.
    const QList<Tframemob*> frames = page->Frames();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[1]->Mobile(), QStringLiteral("13800000007"));
    QCOMPARE(frames[1]->Task()->Key(), QStringLiteral("k1"));
    QCOMPARE(frames[1]->Task()->Pid(), QStringLiteral("1002"));
    QVERIFY(frames[1]->Task()->Locked());
    QCOMPARE(frames[1]->ProjectName(), QStringLiteral("京东"));
    // Two receiving numbers from the comma-separated list fill the box.
    QCOMPARE(frames[1]->findChild<QComboBox*>(QStringLiteral("cborecv"))->count(), 2);
    QCOMPARE(frames[1]->Task()->Sms().value(0).code, QStringLiteral("1111"));
    QCOMPARE(frames[1]->findChild<QLabel*>(QStringLiteral("lblleft"))->text(), QStringLiteral("剩余 4:00"));
    QCOMPARE(frames[0]->findChild<QLabel*>(QStringLiteral("lblleft"))->text(), QStringLiteral("剩余 1:00"));
    // Both poll again, and the older one ends when its own budget is spent, not five minutes from now.
    QVERIFY(StepClock(f->platform, 1000));
    QVERIFY(WaitForRequests());
    QCOMPARE(f->server.requestsOf(QStringLiteral("getVcodeAndHoldMobilenum")).size(), 2);
    // 59 s more brings the older task to 240 + 60 = 300 s, its budget, so it times out; the kept
    // one at 120 s stays open.
    QVERIFY(StepClock(f->platform, 59'000));
    QCOMPARE(frames[0]->Task()->State(), TTaskState::TimedOut);
    QVERIFY(frames[1]->Task()->Open());
}

// The mobile is 139 followed by n padded to 8 digits, e.g. n = 3 gives 13900000003, so each task
// has a distinct number of 11 digits.
QList<TOpenTask> TestFramecode::openTasks(int count, qint64 ageMs) const {
    QList<TOpenTask> tasks;
    for (int n = 0; n < count; ++n) {
        TOpenTask open;
        open.task.key = QStringLiteral("r%1").arg(n);
        open.task.account = QStringLiteral("demo");
        open.task.pid = QStringLiteral("1001");
        open.task.project = QStringLiteral("淘宝");
        open.task.mobile = QStringLiteral("139%1").arg(n, 8, 10, QLatin1Char('0'));
        open.task.startedMs = f->platform.wall - ageMs;
        tasks.append(open);
    }
    return tasks;
}

void TestFramecode::manyRestoredTasks() {
    // Many tasks come back a slice at a time, in the order one pass would give (the last restored on top); a sign-out
    // before all are there ends the rest in the history too.
    historyDir = std::make_unique<QTemporaryDir>();
    history = std::make_unique<THistoryStore>(historyDir->filePath(QStringLiteral("history.db")));
    taskRecorder = std::make_unique<TTaskRecorder>(history.get());
    page->RecordTasks(taskRecorder.get());
    const QList<TOpenTask> tasks = openTasks(40, 60'000);
    // Starting all 40 in the history makes them open there, so a later reset must end them too.
    for (const TOpenTask& open : tasks)
        history->TaskStarted(open.task);
    page->RestoreTasks(tasks.mid(0, 20));
    // Restoring goes in slices over the event loop, so the test waits until all 20 are in.
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 20, 20000);
    const QList<Tframemob*> frames = page->Frames();
    for (int n = 0; n < 20; ++n)
        QCOMPARE(frames[n]->Mobile(), tasks[19 - n].task.mobile);

    page->RestoreTasks(tasks.mid(20));
    // Reset right after the second restore, before its slices arrive: the pending tasks are
    // dropped, the restore timer stops, and their history entries are ended too.
    page->ResetPage();
    QVERIFY(page->Frames().isEmpty());
    QVERIFY(!page->findChild<QTimer*>(QStringLiteral("tmrrestore"))->isActive());
    // Flush writes any pending records before the store is read.
    history->Flush();
    QVERIFY(history->OpenTasks(QStringLiteral("demo"), 0).isEmpty());
}

void TestFramecode::framesOutOfView() {
    // Only the frames in the list's view are kept drawn; one scrolled into view shows the time left at once.
    page->RestoreTasks(openTasks(12, 60'000));
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 12, 20000);
    Tframemob* top = page->Frames().first();
    Tframemob* bottom = page->Frames().last();
    const auto left = [](Tframemob* frame) {
        return frame->findChild<QLabel*>(QStringLiteral("lblleft"))->text();
    };
    // With 12 frames only those in view have updates enabled: the top one is drawn, the bottom one
    // is not.
    QTRY_VERIFY(top->updatesEnabled() && !bottom->updatesEnabled());
    // A minute on the clock moves the 60 s old tasks from 4:00 to 3:00 left.
    f->platform.advance(60'000);
    QTRY_COMPARE_WITH_TIMEOUT(left(top), QStringLiteral("剩余 3:00"), 20000);
    // Scrolling the bottom frame into view enables its updates, and its label already shows the
    // current time left, not the one from when it went out of view.
    page->ShowFrame(bottom);
    QTRY_VERIFY(bottom->updatesEnabled());
    QCOMPARE(left(bottom), QStringLiteral("剩余 3:00"));
    QTRY_VERIFY(!top->updatesEnabled());
}
