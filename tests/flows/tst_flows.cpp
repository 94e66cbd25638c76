// Whole user flows: the real client windows against the real kelo-service on 127.0.0.1.
#include "clientfixture.h"
#include "clientsession.h"
#include "clientwindows.h"
#include "clockstep.h"
#include "framecode.h"
#include "framemob.h"
#include "frmhistory.h"
#include "frmmain.h"
#include "frmprolist.h"
#include "frmwait.h"
#include "servicefixture.h"
#include "session.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Text of the main window's first status panel, which the flows compare whole: account, balance
// and held numbers over the limit, as in "已占用号码：3/10". The label is taken as present, so the main
// window must already exist.
QString statusLine() {
    return MainWindow()->findChild<QLabel*>(QStringLiteral("StatusPanel0"))->text();
}

// What the status line says of the last action.
QString actionLine() {
    // Read from ActionPanel, a label apart from StatusPanel0, so a flow can check the last
    // action's message and the held-number figures side by side.
    return MainWindow()->findChild<QLabel*>(QStringLiteral("ActionPanel"))->text();
}

// Collects the trimmed text of every label under the frame's pnlcode panel, searched recursively,
// leaving out lbltip and blank labels. An empty list means no code has come yet, and the flows
// take first() as the code the frame shows.
QStringList codesOf(Tframemob* frame) {
    QStringList out;
    for (QLabel* l : frame->findChild<QWidget*>(QStringLiteral("pnlcode"))->findChildren<QLabel*>()) {
        if (l->objectName() != QLatin1String("lbltip") && !l->text().trimmed().isEmpty())
            out << l->text().trimmed(); // a code label keeps two blanks after the code
    }
    return out;
}

// Memo1 is read whichever of the two Qt text widgets it is; for any other widget, or none, an
// empty string comes back, so a contains() check on it then fails.
QString smsOf(Tframemob* frame) {
    QWidget* memo = frame->findChild<QWidget*>(QStringLiteral("Memo1"));
    if (auto* plain = qobject_cast<QPlainTextEdit*>(memo))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(memo))
        return rich->toPlainText();
    return QString();
}

} // namespace

// QtTest runs each private slot as one flow, with init before it and cleanup after it; the two
// private helpers drive the client windows, and the two owned fixtures live for one slot only.
class TestFlows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void signInGetNumbersReceiveCodesReleaseAndBlacklist();
    void browseCatalogueAndAddFavourite();
    void sendSmsFromANumber();
    void signOutStartsCleanForTheNextAccount();
    void infoPageNamesTheControlsShown();
    void codesNoticedKeptAndRestoredAfterARestart();
    void signOutAndCloseReleaseTheHeldNumbers();
    void searchWithoutFavouritesOffersTheCatalogue();
    void stoppedServiceShownUntilItAnswers();
    void failedReleaseAllKeepsTheNumbers();

private:
    // Picks 某某网 and asks for count numbers; waits until the page shows them.
    void takeNumbers(int count);
    void signIn();
    std::unique_ptr<TestService> service;
    std::unique_ptr<ClientFixture> client;
};

// Every flow gets a service and a client of its own, so accounts added and numbers held on the
// service in one flow don't reach the next. The service comes first because signIn reads its port.
void TestFlows::init() {
    service = std::make_unique<TestService>();
    QVERIFY(service->port() > 0);
    client = std::make_unique<ClientFixture>();
}

// Tears down in reverse order of creation: the client goes before the service it was pointed at.
void TestFlows::cleanup() {
    client.reset();
    service.reset();
}

// The config, written before start(), names only the test service on its port as host, with first,
// firsttip and codetime set to 1; demo then signs in with the password the service knows.
void TestFlows::signIn() {
    client->writeConfig({QStringLiteral("hosts=127.0.0.1:%1").arg(service->port()), QStringLiteral("first=1"),
                         QStringLiteral("firsttip=1"), QStringLiteral("codetime=1")});
    client->start();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    QCOMPARE(BaseUrl, QStringLiteral("http://127.0.0.1:%1/").arg(service->port()));
    // The starting figures the later flows count from: demo has 100.00 and holds none of its ten
    // numbers.
    QCOMPARE(statusLine(), QStringLiteral("demo 已登录  |  余额：100.00  |  已占用号码：0/10"));
}

// Demo takes three numbers of one project, each receives its code, then one number is released and
// one blacklisted by clicking labels on their frames, and the history window is read for the
// outcome of all three.
void TestFlows::signInGetNumbersReceiveCodesReleaseAndBlacklist() {
    signIn();
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* projects = page->findChild<QComboBox*>(QStringLiteral("cbopro"));
    // findText gives -1 until the project is listed; the check also rejects index 0, so only a
    // match after the first entry passes. Each wait here allows up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(QStringLiteral("某某网"), Qt::MatchContains) > 0, 20000);

    projects->setCurrentIndex(projects->findText(QStringLiteral("某某网"), Qt::MatchContains));
    page->findChild<QSpinBox*>(QStringLiteral("upnum"))->setValue(3);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnget")), Qt::LeftButton);
    // One click on btnget with upnum at 3 must yield three frames, one per number.
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 3, 20000);

    // Every number receives its SMS and shows the code taken out of it.
    QVERIFY(StepClockUntil(client->platform, [page] {
        // Evaluated by StepClockUntil against client->platform after each step; true once no
        // frame's code list is empty.
        const QList<Tframemob*> frames = page->Frames();
        return std::none_of(frames.cbegin(), frames.cend(), [](Tframemob* f) { return codesOf(f).isEmpty(); });
    }));
    for (Tframemob* frame : page->Frames()) {
        // The code shown must come from the SMS in the same frame, and every code here is six
        // characters long; the SMS text goes into the failure message.
        QVERIFY2(smsOf(frame).contains(codesOf(frame).first()), qPrintable(smsOf(frame)));
        QCOMPARE(codesOf(frame).first().size(), 6);
    }
    // Each first SMS is charged at the project's price, and the figures follow without any further click.
    QVERIFY(StepClockUntil(client->platform, [] {
        // From 100.00 to 98.50 after three codes: 1.50 over three first SMS, so 0.50 each on this
        // project.
        return statusLine() == QStringLiteral("demo 已登录  |  余额：98.50  |  已占用号码：3/10");
    }));
    const QList<Tframemob*> frames = page->Frames();
    // A QPointer turns null when its frame widget is deleted, which lets the flow wait for a frame
    // to go without touching freed memory.
    QPointer<Tframemob> released = frames[0];
    QPointer<Tframemob> blacklisted = frames[1];
    // Both numbers are read now because the two frames are deleted once their actions succeed.
    const QString releasedNumber = released->Mobile();
    const QString blacklistedNumber = blacklisted->Mobile();
    QTest::mouseClick(released->findChild<QLabel*>(QStringLiteral("Label3")), Qt::LeftButton);
    QCOMPARE(actionLine(), QStringLiteral("正在释放号码 %1…").arg(releasedNumber)); // at once, as the frame goes
    // The recording platform keeps every message box instead of showing it; the first one here
    // belongs to the release.
    QTRY_VERIFY_WITH_TIMEOUT(client->platform.messageBoxes.size() == 1, 20000);
    QCOMPARE(client->platform.messageBoxes.last().text, QStringLiteral("号码释放成功！"));
    // The frame is deleted only after the success box, and the action line then names the released
    // number.
    QTRY_VERIFY(released.isNull());
    QCOMPARE(actionLine(), QStringLiteral("号码 %1 已释放").arg(releasedNumber));
    // The figures are asked for again after the release.
    QTRY_COMPARE_WITH_TIMEOUT(statusLine(), QStringLiteral("demo 已登录  |  余额：98.50  |  已占用号码：2/10"), 20000);

    // Label5 on the second frame blacklists its number; its success box is the second one
    // recorded, and the text counts one number.
    QTest::mouseClick(blacklisted->findChild<QLabel*>(QStringLiteral("Label5")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(client->platform.messageBoxes.size() == 2, 20000);
    QCOMPARE(client->platform.messageBoxes.last().text, QStringLiteral("加黑1个号码成功"));
    QTRY_VERIFY(blacklisted.isNull());
    // Of the three frames only the untouched one is left.
    QCOMPARE(page->Frames().size(), 1);
    QCOMPARE(actionLine(), QStringLiteral("号码 %1 已加入黑名单").arg(blacklistedNumber));

    // The history keeps what was done last with each number, after its code had come.
    fmkelomain->findChild<QAction*>(QStringLiteral("N17"))->trigger();
    // fmhistory may still be null right after N17 is triggered, so it is tested before
    // isVisible().
    QTRY_VERIFY(fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible());
    // Searches afresh on each call so the retries of QTRY_COMPARE see rows written since; the
    // first row with the number gives its outcome, and Removed stands for no row at all, which can
    // never pass as Released or Blacklisted.
    const auto outcomeOf = [](const QString& number) {
        fmkelomain->fmhistory->Search();
        for (const THistoryRow& row : fmkelomain->fmhistory->Rows()) {
            if (row.mobile == number)
                return row.outcome;
        }
        return TTaskOutcome::Removed;
    };
    QTRY_COMPARE_WITH_TIMEOUT(outcomeOf(releasedNumber), TTaskOutcome::Released, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(outcomeOf(blacklistedNumber), TTaskOutcome::Blacklisted, 20000);
    // The number that kept its code and was not touched reads as CodeReceived.
    QCOMPARE(outcomeOf(page->Frames().first()->Mobile()), TTaskOutcome::CodeReceived);
}

// The catalogue shows 15 projects on page one and 10 on page three, so with page two full it holds
// 40; a favourite added there must then appear in the code page's picker.
void TestFlows::browseCatalogueAndAddFavourite() {
    signIn();
    auto* tabs = MainWindow()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    tabs->setCurrentWidget(MainWindow()->findChild<QWidget*>(QStringLiteral("tabpro")));
    Tframepro* catalogue = fmkelomain->objfmpro;
    auto* list = catalogue->findChild<QTreeWidget*>(QStringLiteral("listpro"));
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 15, 20000);

    // To the last page and back.
    QTest::mouseClick(catalogue->findChild<QLabel*>(QStringLiteral("lbllast")), Qt::LeftButton);
    // lbllast jumps straight to page 3 and lblfirst back to 1; both the page number and the row
    // count are waited for.
    QTRY_COMPARE_WITH_TIMEOUT(catalogue->curPage(), 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 10, 20000);
    QTest::mouseClick(catalogue->findChild<QLabel*>(QStringLiteral("lblfirst")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(catalogue->curPage(), 1, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 15, 20000);

    // Tick the first project that is not yet a favourite and add it.
    QTreeWidgetItem* chosen = nullptr;
    // Column 0's check box already marks favourites, so an unchecked row is a project not yet
    // saved; the loop stops at the first one.
    for (int i = 0; i < list->topLevelItemCount() && !chosen; ++i) {
        if (list->topLevelItem(i)->checkState(0) == Qt::Unchecked)
            chosen = list->topLevelItem(i);
    }
    QVERIFY(chosen);
    // Column 1 holds the project name the picker later offers; column 6 holds the favourite state,
    // 已收藏 once saved.
    const QString name = chosen->text(1);
    chosen->setCheckState(0, Qt::Checked);
    QTest::mouseClick(catalogue->findChild<QPushButton*>(QStringLiteral("btnfav")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(chosen->text(6) == QStringLiteral("已收藏"), 20000);
    // Saving the favourite leaves the code page's favourites marked as not loaded instead of
    // changing its picker at once.
    QVERIFY(!fmkelomain->objfmcode->FavouritesLoaded());

    // The get-code page reloads its picker on its next visit and offers the project.
    tabs->setCurrentWidget(MainWindow()->findChild<QWidget*>(QStringLiteral("tabcode")));
    // The picker is searched for the name taken from column 1.
    auto* projects = fmkelomain->objfmcode->findChild<QComboBox*>(QStringLiteral("cbopro"));
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(name, Qt::MatchContains) > 0, 20000);
}

// One number of a second project, whose frame offers two recipients with 106901001 selected; an
// SMS sent from it must succeed and change the balance.
void TestFlows::sendSmsFromANumber() {
    signIn();
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* projects = page->findChild<QComboBox*>(QStringLiteral("cbopro"));
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(QStringLiteral("小熊商城"), Qt::MatchContains) > 0, 20000);
    projects->setCurrentIndex(projects->findText(QStringLiteral("小熊商城"), Qt::MatchContains));
    page->findChild<QSpinBox*>(QStringLiteral("upnum"))->setValue(1);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnget")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 1, 20000);

    Tframemob* frame = page->Frames().first();
    auto* recipients = frame->findChild<QComboBox*>(QStringLiteral("cborecv"));
    QCOMPARE(recipients->count(), 2);
    QCOMPARE(recipients->currentText(), QStringLiteral("106901001"));
    frame->findChild<QLineEdit*>(QStringLiteral("edtsms"))->setText(QStringLiteral("注册 a&b"));
    auto* send = frame->findChild<QPushButton*>(QStringLiteral("btnsend"));
    QTest::mouseClick(send, Qt::LeftButton);
    // The send button's caption turns to 发送成功 once the send is done; the clock is stepped until it
    // does.
    QVERIFY(StepClockUntil(client->platform, [send] { return send->text() == QStringLiteral("发送成功"); }));
    // The first recorded box is the submit notice, shown before the send state is known.
    QCOMPARE(client->platform.messageBoxes.first().text, QStringLiteral("短信提交成功,正在检测发送状态！"));
    // The send was charged: the balance follows.
    QVERIFY(StepClockUntil(client->platform, [] { return !statusLine().contains(QStringLiteral("余额：100.00")); }));
}

// demo holds one number and has favourites; signing out must clear both pages so that other,
// signing in next, sees none of demo's numbers, favourites or ticks.
void TestFlows::signOutStartsCleanForTheNextAccount() {
    service->addAccount(QStringLiteral("other"), QStringLiteral("other123"), 5000, 10);
    signIn();
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* projects = page->findChild<QComboBox*>(QStringLiteral("cbopro"));
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(QStringLiteral("某某网"), Qt::MatchContains) > 0, 20000);
    projects->setCurrentIndex(projects->findText(QStringLiteral("某某网"), Qt::MatchContains));
    page->findChild<QSpinBox*>(QStringLiteral("upnum"))->setValue(1);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnget")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 1, 20000);
    // Kept as a QPointer so the sign-out's deletion of the frame can be seen.
    QPointer<Tframemob> task = page->Frames().first();

    // demo's catalogue: its favourites marked and ticked.
    auto* tabs = MainWindow()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    tabs->setCurrentWidget(MainWindow()->findChild<QWidget*>(QStringLiteral("tabpro")));
    Tframepro* catalogue = fmkelomain->objfmpro;
    auto* list = catalogue->findChild<QTreeWidget*>(QStringLiteral("listpro"));
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 15, 20000);
    // favList() holds demo's favourites once the catalogue has loaded them.
    QVERIFY(!catalogue->favList().isEmpty());
    QString demoFavourite;
    // The first row whose column 6 says 已收藏 gives its column 0 text, the key used to find the same
    // project in other's list.
    for (int i = 0; i < list->topLevelItemCount() && demoFavourite.isEmpty(); ++i) {
        if (list->topLevelItem(i)->text(6) == QStringLiteral("已收藏"))
            demoFavourite = list->topLevelItem(i)->text(0);
    }
    QVERIFY(!demoFavourite.isEmpty());

    // Sign-out ends demo's task and empties both pages.
    MainWindow()->findChild<QAction*>(QStringLiteral("N12"))->trigger();
    // N12 signs out; only the frame's deletion is waited for, and everything after it is checked
    // at once: no frames, an empty picker and info label, an empty catalogue and favourite list,
    // and the code tab current.
    QTRY_VERIFY(task.isNull());
    QVERIFY(page->Frames().isEmpty());
    QCOMPARE(projects->count(), 0);
    QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblinfo"))->text(), QString());
    QCOMPARE(list->topLevelItemCount(), 0);
    QVERIFY(catalogue->favList().isEmpty());
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tabcode"));

    // The next account sees its own pages only.
    QVERIFY(client->signIn(QStringLiteral("other"), QStringLiteral("other123")));
    // other signs in on the same windows; its status line and favourites must load before the
    // pages are read.
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QStringLiteral("other 已登录")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->objfmcode->FavouritesLoaded(), 20000);
    QVERIFY(page->Frames().isEmpty());
    tabs->setCurrentWidget(MainWindow()->findChild<QWidget*>(QStringLiteral("tabpro")));
    // The wait dialog and the request pipeline both settle before favList() is read, so its
    // emptiness comes from other's answer and not from a request still under way.
    QTRY_VERIFY_WITH_TIMEOUT(fmwait->isHidden() && fmkelomain->Pipeline()->bhttpdone, 20000);
    QVERIFY(catalogue->favList().isEmpty()); // the catalogue asked again: other has no favourites
    QTest::mouseClick(catalogue->findChild<QPushButton*>(QStringLiteral("btnsearch")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(list->topLevelItemCount(), 15, 20000);
    // value(0) gives null when the project is absent, so the QVERIFY stops on a missing row before
    // it is used.
    QTreeWidgetItem* row = list->findItems(demoFavourite, Qt::MatchExactly, 0).value(0);
    QVERIFY(row);
    QCOMPARE(row->text(6), QStringLiteral("未收藏"));
    QCOMPARE(row->checkState(0), Qt::Unchecked);
    // demo's favourite is no favourite of other's: adding it is asked and sent.
    row->setCheckState(0, Qt::Checked);
    // Ticking and saving reaches the service for other: the row's column 6 turns to 已收藏.
    QTest::mouseClick(catalogue->findChild<QPushButton*>(QStringLiteral("btnfav")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(row->text(6), QStringLiteral("已收藏"), 20000);
}

// Every name the service's info page puts between “ and ” must be the caption of a button, label
// or tab the client shows, in the main window or on a number frame; at least three such names are
// required.
void TestFlows::infoPageNamesTheControlsShown() {
    signIn();
    // Every caption the page quotes is one the client shows: on its pages, or on a task frame.
    QStringList shown;
    // A sample frame is built from a history task with protype set to 2, over a client whose
    // session is new, so its captions can be gathered like the main window's.
    TSession session;
    TServiceClient unused(session);
    THistoryTask both;
    both.protype = 2;
    Tframemob sample(new TNumberTask(unused, both, nullptr), nullptr); // never started: it sends nothing
    // Both roots are searched recursively, and texts are kept as shown, so a quoted name matches a
    // caption only word for word.
    for (QWidget* root : {static_cast<QWidget*>(MainWindow()), static_cast<QWidget*>(&sample)}) {
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            shown << b->text();
        for (QLabel* l : root->findChildren<QLabel*>())
            shown << l->text();
        for (QTabWidget* t : root->findChildren<QTabWidget*>()) {
            for (int i = 0; i < t->count(); ++i)
                shown << t->tabText(i);
        }
    }
    const HttpReply page = service->get("/info/info.html");
    QCOMPARE(page.status, 200);
    // Captures the text between each pair of curly quotes, up to the first closing one: “A” and
    // “B” yield A and B.
    QRegularExpressionMatchIterator quoted = QRegularExpression(QStringLiteral("“([^”]+)”")).globalMatch(page.body);
    int names = 0;
    while (quoted.hasNext()) {
        const QString name = quoted.next().captured(1);
        QVERIFY2(shown.contains(name), qPrintable(name));
        ++names;
    }
    // Without this, a page with no quoted names at all would pass the loop with nothing checked.
    QVERIFY(names >= 3);
}

// QTEST_MAIN gives the main function that runs the slots; the slot bodies after it are members of
// the class above, so their place in the file changes nothing.
QTEST_MAIN(TestFlows)
#include "tst_flows.moc"

void TestFlows::codesNoticedKeptAndRestoredAfterARestart() {
    client->platform.tray = false; // the notices go to the desktop's notification service, where they are seen
    signIn();
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* projects = page->findChild<QComboBox*>(QStringLiteral("cbopro"));
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(QStringLiteral("某某网"), Qt::MatchContains) > 0, 20000);
    projects->setCurrentIndex(projects->findText(QStringLiteral("某某网"), Qt::MatchContains));
    page->findChild<QCheckBox*>(QStringLiteral("chklock"))->setChecked(true); // kept: they poll on after the SMS
    page->findChild<QSpinBox*>(QStringLiteral("upnum"))->setValue(2);
    fmkelomain->hide(); // to the tray before the codes come
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnget")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), 2, 20000);
    QStringList numbers, codes;
    QVERIFY(StepClockUntil(client->platform, [page] {
        const QList<Tframemob*> frames = page->Frames();
        return std::none_of(frames.cbegin(), frames.cend(), [](Tframemob* f) { return codesOf(f).isEmpty(); });
    }));
    // Numbers and codes are kept in frame order, so index n pairs a number with its own code in
    // the checks below.
    for (Tframemob* frame : page->Frames()) {
        numbers << frame->Mobile();
        codes << codesOf(frame).first();
    }
    // One desktop notice per code, naming project, number and code; a click brings the window up.
    QTRY_VERIFY_WITH_TIMEOUT(client->platform.notices.size() >= 2, 20000);
    // Each number must appear, with its code and the project name, in some notice; the notices are
    // searched as a set, so their order is not assumed, and only two of them are required.
    for (int n = 0; n < 2; ++n) {
        const bool named = std::any_of(client->platform.notices.cbegin(), client->platform.notices.cend(),
                                       [&](const RecordingPlatform::Notice& notice) {
                                           return notice.text.contains(numbers[n]) && notice.text.contains(codes[n]) &&
                                                  notice.text.contains(QStringLiteral("某某网"));
                                       });
        QVERIFY2(named, qPrintable(numbers[n]));
    }
    // clicked() on the first recorded notice must bring the hidden main window back.
    client->platform.notices.first().clicked();
    QVERIFY(fmkelomain->isVisible());

    // The client ends with both numbers still kept, and starts again.
    FreeClientWindows();
    // The service and the client's folder outlive the windows, so the second sign-in finds what
    // the first run left open.
    CreateClientWindows();
    const qsizetype boxes = client->platform.messageBoxes.size();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    // Exactly one new box comes with the sign-in: the offer to restore the two open numbers.
    QCOMPARE(client->platform.messageBoxes.size(), boxes + 1);
    QCOMPARE(client->platform.messageBoxes.last().text, QStringLiteral("上次还有2个号码未完成，是否恢复？"));
    QCOMPARE(client->platform.messageBoxes.last().kind, 4); // restoring loses nothing: OK first
    // The windows were recreated, so page must be fetched again; the old pointer belonged to the
    // freed windows.
    page = fmkelomain->objfmcode;
    QCOMPARE(page->Frames().size(), 2);
    for (Tframemob* frame : page->Frames()) {
        // Frames are matched by number rather than position, since the restored order is not
        // assumed.
        const qsizetype n = numbers.indexOf(frame->Mobile());
        QVERIFY2(n >= 0, qPrintable(frame->Mobile()));
        QCOMPARE(codesOf(frame).first(), codes[n]); // the SMS it already had
        QVERIFY(smsOf(frame).contains(codes[n]));
        // The budget goes on: less the second that passed until the codes came.
        QCOMPARE(frame->findChild<QLabel*>(QStringLiteral("lblleft"))->text(), QStringLiteral("剩余 4:59"));
    }
    // They poll the service again.
    QVERIFY(StepClockUntil(client->platform, [page] {
        const QList<Tframemob*> frames = page->Frames();
        return std::all_of(frames.cbegin(), frames.cend(), [](Tframemob* f) {
            return f->findChild<QLabel*>(QStringLiteral("lblget"))->text().startsWith(QStringLiteral("第"));
        });
    }));

    // Every earlier code is in 历史记录, and goes out to CSV.
    fmkelomain->findChild<QAction*>(QStringLiteral("N17"))->trigger();
    QTRY_VERIFY(fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible());
    QStringList kept;
    // Codes are gathered from every history row; the export must then contain each of them as
    // well.
    for (const THistoryRow& row : fmkelomain->fmhistory->Rows())
        kept << row.code;
    for (const QString& code : std::as_const(codes))
        QVERIFY2(kept.contains(code), qPrintable(kept.join(u',')));
    const QString csv = client->dir.filePath(QStringLiteral("history.csv"));
    // ExportCsv must report at least 2, one per code; the file is read back as UTF-8 and searched
    // for each code.
    QVERIFY(fmkelomain->fmhistory->ExportCsv(csv) >= 2);
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& code : std::as_const(codes))
        QVERIFY(text.contains(code));

    // Released, nothing is left to restore at the next start.
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnfree")), Qt::LeftButton);
    // btnfree releases every number on the page; its success box is the last one recorded.
    QTRY_VERIFY(page->Frames().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(client->platform.messageBoxes.last().text == QStringLiteral("号码释放成功！"), 20000);
    FreeClientWindows();
    CreateClientWindows();
    const qsizetype before = client->platform.messageBoxes.size();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    // After the release the sign-in adds no box: nothing was left open to offer.
    QCOMPARE(client->platform.messageBoxes.size(), before);
    QVERIFY(fmkelomain->objfmcode->Frames().isEmpty());
}

// Three numbers are held but no SMS has come, so the balance stays 100.00; releasing all while the
// host refuses must leave them held, and once the host is back the release frees all three on the
// service.
void TestFlows::failedReleaseAllKeepsTheNumbers() {
    signIn();
    takeNumbers(3);
    Tfrmcode* page = fmkelomain->objfmcode;
    QTRY_COMPARE_WITH_TIMEOUT(statusLine(), QStringLiteral("demo 已登录  |  余额：100.00  |  已占用号码：3/10"), 20000);

    // 释放所有 while the service is stopped: the numbers are still held there, so they stay on the page.
    const QString service = fmkelomain->Session()->BaseUrl();
    // RefusingHost replaces the session's address; the BaseUrl saved just before is put back later
    // through the same UseHost.
    fmkelomain->Session()->UseHost(RefusingHost());
    client->platform.answers = {kIdOk};
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnfree")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(actionLine(), QStringLiteral("所有号码释放失败：无法连接服务器，号码仍在本页"), 20000);
    // bhttpdone is waited for so the error box is checked only after the request has finished.
    QTRY_VERIFY_WITH_TIMEOUT(fmkelomain->Pipeline()->bhttpdone, 20000);
    QCOMPARE(client->platform.messageBoxes.last().text, QStringLiteral("号码释放发生了错误！"));
    QCOMPARE(page->Frames().size(), 3);
    for (Tframemob* frame : page->Frames())
        QCOMPARE(frame->Task()->State(), TTaskState::Waiting);
    QCOMPARE(statusLine(), QStringLiteral("demo 已登录  |  余额：100.00  |  已占用号码：3/10"));

    // Back: 释放所有 frees them on the service, which then grants the account's whole limit at once.
    fmkelomain->Session()->UseHost(service);
    client->platform.answers = {kIdOk};
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnfree")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(page->Frames().isEmpty(), 20000);
    QCOMPARE(actionLine(), QStringLiteral("所有号码 已释放"));
    // Taking ten at once succeeds only if the service no longer holds the three released numbers.
    takeNumbers(10);
}

// Waits for the project in the picker, selects it, sets upnum to count and clicks btnget, then
// waits until count frames are shown; count must fit within what the account may still hold.
void TestFlows::takeNumbers(int count) {
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* projects = page->findChild<QComboBox*>(QStringLiteral("cbopro"));
    QTRY_VERIFY_WITH_TIMEOUT(projects->findText(QStringLiteral("某某网"), Qt::MatchContains) > 0, 20000);
    projects->setCurrentIndex(projects->findText(QStringLiteral("某某网"), Qt::MatchContains));
    page->findChild<QSpinBox*>(QStringLiteral("upnum"))->setValue(count);
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnget")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(page->Frames().size(), count, 20000);
}

void TestFlows::signOutAndCloseReleaseTheHeldNumbers() {
    signIn();
    takeNumbers(3);
    Tfrmcode* page = fmkelomain->objfmcode;
    QVERIFY(StepClockUntil(client->platform, [page] {
        const QList<Tframemob*> frames = page->Frames();
        return std::none_of(frames.cbegin(), frames.cend(), [](Tframemob* f) { return codesOf(f).isEmpty(); });
    }));
    // Three codes at 0.50 each bring the balance to 98.50.
    QTRY_COMPARE_WITH_TIMEOUT(statusLine(), QStringLiteral("demo 已登录  |  余额：98.50  |  已占用号码：3/10"), 20000);

    // Signed out with the codes in, the service still leasing the three numbers: the next sign-in takes the full
    // limit at once, which the service grants only once their leases have ended.
    MainWindow()->findChild<QAction*>(QStringLiteral("N12"))->trigger();
    // Signing out clears the frames at once, with no wait.
    QVERIFY(page->Frames().isEmpty());
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    takeNumbers(10);
    // Ten more numbers are held and the balance stays 98.50, since none of them has had an SMS
    // yet.
    QTRY_COMPARE_WITH_TIMEOUT(statusLine(), QStringLiteral("demo 已登录  |  余额：98.50  |  已占用号码：10/10"), 20000);

    // 关闭程序 with ten numbers still polling: after a restart, no restore is offered and ten can be taken again.
    client->platform.answers = {kIdOk};
    MainWindow()->findChild<QAction*>(QStringLiteral("E1"))->trigger();
    // E1 leaves the main window hidden.
    QVERIFY(!MainWindow()->isVisible());
    FreeClientWindows();
    CreateClientWindows();
    const qsizetype boxes = client->platform.messageBoxes.size();
    QVERIFY(client->signIn(QStringLiteral("demo"), QStringLiteral("demo123")));
    // No restore offer after closing with ten numbers held, and taking ten again raises no box
    // either.
    QCOMPARE(client->platform.messageBoxes.size(), boxes); // no "上次还有…未完成"
    takeNumbers(10);
    QCOMPARE(client->platform.messageBoxes.size(), boxes);
}

// other's favourites don't contain 网, so a keyword search on the code page offers the whole
// catalogue; the OK queued first leads to the catalogue tab, where every listed name must contain
// the keyword.
void TestFlows::searchWithoutFavouritesOffersTheCatalogue() {
    service->addAccount(QStringLiteral("other"), QStringLiteral("other123"), 5000, 10);
    client->writeConfig({QStringLiteral("hosts=127.0.0.1:%1").arg(service->port()), QStringLiteral("first=1"),
                         QStringLiteral("firsttip=1")});
    client->start();
    QVERIFY(client->signIn(QStringLiteral("other"), QStringLiteral("other123")));
    Tfrmcode* page = fmkelomain->objfmcode;
    QTRY_VERIFY_WITH_TIMEOUT(page->FavouritesLoaded(), 20000);
    // Favourites and pipeline must both have settled, or the search would run against a list still
    // loading.
    QTRY_VERIFY_WITH_TIMEOUT(fmwait->isHidden() && fmkelomain->Pipeline()->bhttpdone, 20000);

    // No favourite matches: the catalogue searches all projects for the words instead.
    client->platform.answers = {kIdOk};
    page->findChild<QLineEdit*>(QStringLiteral("edtkey"))->setText(QStringLiteral("网"));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("btnsearch")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!client->platform.messageBoxes.isEmpty(), 20000);
    QCOMPARE(client->platform.messageBoxes.last().text, QStringLiteral("收藏的项目中没有“网”，是否在全部项目中搜索？"));
    auto* tabs = MainWindow()->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    QCOMPARE(tabs->currentWidget()->objectName(), QStringLiteral("tabpro"));
    auto* list = fmkelomain->objfmpro->findChild<QTreeWidget*>(QStringLiteral("listpro"));
    QTRY_VERIFY_WITH_TIMEOUT(list->topLevelItemCount() > 0, 20000);
    // Column 1, the project name, of every listed row must contain 网.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        QVERIFY2(list->topLevelItem(i)->text(1).contains(QStringLiteral("网")),
                 qPrintable(list->topLevelItem(i)->text(1)));
    // The keyword is carried into the catalogue's own edtkey.
    QCOMPARE(fmkelomain->objfmpro->findChild<QLineEdit*>(QStringLiteral("edtkey"))->text(), QStringLiteral("网"));
    QVERIFY(client->platform.openedUrls.isEmpty()); // not sent to the web site's submit page
}

// Two numbers keep polling; switching the session to a refusing host must show the same retry
// message on ReachPanel and on both frames, and restoring the saved address must clear it.
void TestFlows::stoppedServiceShownUntilItAnswers() {
    signIn();
    fmkelomain->objfmcode->findChild<QCheckBox*>(QStringLiteral("chklock"))->setChecked(true); // they poll on
    takeNumbers(2);
    Tfrmcode* page = fmkelomain->objfmcode;
    auto* reach = MainWindow()->findChild<QLabel*>(QStringLiteral("ReachPanel"));
    // ReachPanel stays hidden while the service answers.
    QVERIFY(reach->isHidden());
    // Reads a frame's lblget text, which shows either its poll count or the connection message.
    const auto lblget = [](Tframemob* f) {
        return f->findChild<QLabel*>(QStringLiteral("lblget"))->text();
    };

    // The service's address stops answering: within a few polls the status bar and both frames say so.
    const QString service = fmkelomain->Session()->BaseUrl(); // a base address is a host entry too
    fmkelomain->Session()->UseHost(RefusingHost());
    QVERIFY(StepClockUntil(
        client->platform, [reach] { return !reach->isHidden(); }, 1000, 5));
    QCOMPARE(reach->text(), QStringLiteral("无法连接服务器，正在重试…"));
    for (Tframemob* frame : page->Frames())
        QCOMPARE(lblget(frame), QStringLiteral("无法连接服务器，正在重试…"));

    // Back: the first answer clears it, and the frames count their polls again.
    fmkelomain->Session()->UseHost(service);
    // The first answer from the restored host hides ReachPanel; then both frames must show their
    // poll count again.
    QVERIFY(StepClockUntil(
        client->platform, [reach] { return reach->isHidden(); }, 1000, 5));
    QVERIFY(StepClockUntil(
        client->platform,
        [page, lblget] {
            const QList<Tframemob*> frames = page->Frames();
            return std::all_of(frames.cbegin(), frames.cend(),
                               [lblget](Tframemob* f) { return lblget(f).startsWith(QStringLiteral("第")); });
        },
        1000, 5));
}
