/*
 * Drives the parameters dialog Tfmpara, and the Tfmsmstest dialogs it opens, through real clicks
 * and keystrokes against one shared TSysInfo, then checks what ends up in that object and in the
 * saved file. Before each test, init creates a fresh recorder, a fresh sys with three
 * comma-separated keywords and a code time of 3, and a shown owner widget; cleanup destroys the
 * owner and, with it, every dialog parented to it. Modal runs go through execute, which schedules
 * the driving lambda before Execute blocks. Non-modal checks use showPara and openTest instead.
 * Notices raised by the dialogs are read back from the plugin recorder and cut down to text/number
 * pairs.
 */
#include "frmpara.h"
#include "frmtest.h"
#include "pluginrecorder.h"
#include "profilefile.h"
#include "session.h"
#include "settingsfile.h"
#include "structutil.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

// The parameters dialog and its extraction test dialogs on real widgets: filling, reading back, refusing blank
// keywords, Enter, saving, and the keyword list and code type that test dialogs lend and give back.
class TestFrmpara : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fill_data();
    void fill();
    void interval_data();
    void interval();
    void blankKeywords_data();
    void blankKeywords();
    void enterSaves();
    void savedKeys();
    void testDialog_data();
    void testDialog();
    void blankKeywordsOpenNoTest();
    void testsRestoredOnParentClose_data();
    void testsRestoredOnParentClose();
    void severalTests();

private:
    // Runs Tfmpara::Execute; drive gets the dialog once it is shown and must close it.
    bool execute(const std::function<void(Tfmpara*)>& drive);
    // Searches recursively below w by object name and stops the whole run with qFatal when nothing
    // matches, so a renamed widget fails loudly instead of being dereferenced as null.
    template <typename T> static T* child(QWidget* w, const char* name) {
        T* found = w->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no %s", name);
        return found;
    }
    Tfmpara* showPara();
    // Sets the keywords and the code-type radio on para, clicks Button3, and returns the
    // Tfmsmstest that the click created, or nullptr when none appeared.
    Tfmsmstest* openTest(Tfmpara* para, const QString& keys, bool letters);
    // Drains the recorder and keeps only the showdlgInfo calls.
    QStringList notices();

    // Collects plugin calls in order; take() both returns and clears them, so a test calls it
    // first to drop calls from earlier steps.
    std::unique_ptr<PluginRecorder> recorder;
    std::unique_ptr<QWidget> owner;
    // The settings that every dialog reads from and writes back to; reset in init so no test sees
    // another's saved values.
    TSysInfo sys;
};

void TestFrmpara::init() {
    recorder = std::make_unique<PluginRecorder>();
    sys = TSysInfo();
    // These keywords, with code type 0, are what later tests expect back after a refused save, an
    // Escape or a closed test dialog.
    sys.SetGetKey(QStringLiteral("验证码,校检码,激活码"));
    sys.SetGetCodeTime(3);
    owner = std::make_unique<QWidget>();
    owner->show();
}

void TestFrmpara::cleanup() {
    // The owner goes first, so its dialogs are destroyed while the recorder still exists.
    owner.reset();
    recorder.reset();
}

bool TestFrmpara::execute(const std::function<void(Tfmpara*)>& drive) {
    bool driven = false;
    // The single shot only fires once Execute is running its own event loop, so drive works on the
    // open modal dialog; QTRY_VERIFY polls until the dialog is found and visible.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY(owner->findChild<Tfmpara*>() && owner->findChild<Tfmpara*>()->isVisible());
        driven = true;
        drive(owner->findChild<Tfmpara*>());
    });
    // Blocks until drive closes the dialog, then returns whether it was accepted.
    const bool ok = Tfmpara::Execute(owner.get(), sys);
    // Catches a dialog that closed before the timer fired, which would otherwise pass without any
    // checks.
    if (!driven)
        qFatal("the dialog was never driven");
    return ok;
}

Tfmpara* TestFrmpara::showPara() {
    // Shown non-modally, with Fill called by hand, so a test can inspect the dialog and open test
    // dialogs without a blocking event loop.
    auto* para = new Tfmpara(owner.get(), sys);
    para->Fill(sys);
    para->show();
    return para;
}

Tfmsmstest* TestFrmpara::openTest(Tfmpara* para, const QString& keys, bool letters) {
    child<QLineEdit>(para, "edtselkey")->setText(keys);
    child<QRadioButton>(para, letters ? "rbnz" : "rbnum")->setChecked(true);
    // Test dialogs that are already open stay children of para, so the new one is whichever child
    // was not there before the click.
    const auto before = para->findChildren<Tfmsmstest*>();
    QTest::mouseClick(child<QPushButton>(para, "Button3"), Qt::LeftButton);
    const auto after = para->findChildren<Tfmsmstest*>();
    for (Tfmsmstest* test : after)
        if (!before.contains(test))
            return test;
    // Reached when Button3 refused to open a test, as it does for blank keywords.
    return nullptr;
}

QStringList TestFrmpara::notices() {
    QStringList out;
    for (const QString& call : recorder->take())
        if (call.startsWith(QLatin1String("showdlgInfo")))
            out.append(call.section(u'\t', 1, 1) + u'/' + call.section(u'\t', 4, 4));
    return out;
}

// Any nonzero code type, such as -3, checks rbnz and shows the longer title, and a stored code
// time of 250 is shown as "99".
void TestFrmpara::fill_data() {
    QTest::addColumn<int>("codetime");
    QTest::addColumn<bool>("autoget");
    QTest::addColumn<int>("codetype");
    QTest::addColumn<QString>("edttime");
    QTest::addColumn<QString>("title");
    QTest::newRow("digits") << 3 << true << 0 << "3"
                            << "提取以下关键词附近的数字";
    QTest::newRow("letters") << 7 << false << 1 << "7"
                             << "提取以下关键词附近的数字或字母";
    QTest::newRow("any other type") << 1 << true << -3 << "1"
                                    << "提取以下关键词附近的数字或字母";
    QTest::newRow("above 99") << 250 << true << 0 << "99"
                              << "提取以下关键词附近的数字";
}

void TestFrmpara::fill() {
    QFETCH(int, codetime);
    QFETCH(bool, autoget);
    QFETCH(int, codetype);
    QFETCH(QString, edttime);
    QFETCH(QString, title);
    sys.SetGetCodeTime(codetime);
    sys.AutoGetCode = autoget;
    sys.CodeType = static_cast<qint8>(codetype);
    // Uses a full-width comma, which Fill shows unchanged in edtselkey.
    sys.SetGetKey(QStringLiteral("短信码，验证码"));
    Tfmpara* para = showPara();
    QCOMPARE(para->windowTitle(), QStringLiteral("参数设置"));
    QCOMPARE(child<QLineEdit>(para, "edttime")->text(), edttime);
    QCOMPARE(child<QCheckBox>(para, "chkcode")->isChecked(), autoget);
    QCOMPARE(child<QRadioButton>(para, "rbnz")->isChecked(), codetype != 0);
    QCOMPARE(child<QRadioButton>(para, "rbnum")->isChecked(), codetype == 0);
    QCOMPARE(child<QLabel>(para, "lbltitle")->text(), title);
    QCOMPARE(child<QLineEdit>(para, "edtselkey")->text(), QStringLiteral("短信码，验证码"));
    // The radio buttons switch the title back and forth.
    QTest::mouseClick(child<QRadioButton>(para, "rbnum"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(para, "lbltitle")->text(), QStringLiteral("提取以下关键词附近的数字"));
    QTest::mouseClick(child<QRadioButton>(para, "rbnz"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(para, "lbltitle")->text(), QStringLiteral("提取以下关键词附近的数字或字母"));
}

// edttime takes at most two digits and drops letters, so "a7b" shows "7" and "123" stops at "12";
// an empty or zero field is saved as 1, while "05" is saved as 5.
void TestFrmpara::interval_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("saved");
    QTest::newRow("emptied") << ""
                             << "" << 1;
    QTest::newRow("zero") << "0"
                          << "0" << 1;
    QTest::newRow("leading zero") << "05"
                                  << "05" << 5;
    QTest::newRow("two digits") << "42"
                                << "42" << 42;
    QTest::newRow("letters do not pass") << "a7b"
                                         << "7" << 7;
    QTest::newRow("at most two digits") << "123"
                                        << "12" << 12;
}

void TestFrmpara::interval() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, saved);
    const bool ok = execute([&](Tfmpara* para) {
        auto* edttime = child<QLineEdit>(para, "edttime");
        // Clears Fill's "3" with keystrokes, so the typed text goes through the edit's own input
        // rules.
        edttime->selectAll();
        QTest::keyClick(edttime, Qt::Key_Backspace);
        QTest::keyClicks(edttime, typed);
        QCOMPARE(edttime->text(), shown);
        // Button1 accepts, so Execute returns true and sys receives the interval.
        QTest::mouseClick(child<QPushButton>(para, "Button1"), Qt::LeftButton);
    });
    QVERIFY(ok);
    QCOMPARE(sys.GetCodeTime(), saved);
}

// A save is refused only for blank or empty keywords while extraction is on; with extraction off,
// blanks are saved, and real keywords are saved untrimmed, spaces included.
void TestFrmpara::blankKeywords_data() {
    QTest::addColumn<bool>("autoget");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("refused");
    QTest::newRow("blanks with extraction on") << true << "   " << true;
    QTest::newRow("empty with extraction on") << true << "" << true;
    QTest::newRow("blanks with extraction off") << false << "   " << false;
    QTest::newRow("keywords kept as typed") << true << " 短信码 ,验证码" << false;
}

void TestFrmpara::blankKeywords() {
    QFETCH(bool, autoget);
    QFETCH(QString, keys);
    QFETCH(bool, refused);
    // Drops calls made before this run so that notices sees only the refusal.
    recorder->take();
    const bool ok = execute([&](Tfmpara* para) {
        child<QCheckBox>(para, "chkcode")->setChecked(autoget);
        child<QLineEdit>(para, "edtselkey")->setText(keys);
        QTest::mouseClick(child<QPushButton>(para, "Button1"), Qt::LeftButton);
        if (!refused)
            return;
        // A refusal keeps the dialog open and moves focus to edtselkey; Button2 then closes it
        // without saving, so Execute returns false.
        QTRY_VERIFY(child<QLineEdit>(para, "edtselkey")->hasFocus());
        QVERIFY(para->isVisible());
        QTest::mouseClick(child<QPushButton>(para, "Button2"), Qt::LeftButton);
    });
    QCOMPARE(ok, !refused);
    QCOMPARE(notices(), refused ? QStringList{QStringLiteral("关键词不能为空！/1000")} : QStringList{});
    if (refused) {
        // A refused save leaves both the keywords and the extraction flag as init left them.
        QCOMPARE(sys.GetKey(), QStringLiteral("验证码,校检码,激活码"));
        QVERIFY(sys.AutoGetCode);
    } else {
        QCOMPARE(sys.GetKey(), keys);
        QCOMPARE(sys.AutoGetCode, autoget);
    }
}

void TestFrmpara::enterSaves() {
    // Enter keeps what was typed (保存 is the default button); Escape is the way out without saving.
    const bool ok = execute([&](Tfmpara* para) {
        child<QRadioButton>(para, "rbnz")->setChecked(true);
        child<QCheckBox>(para, "chkcode")->setChecked(false);
        auto* keys = child<QLineEdit>(para, "edtselkey");
        keys->setText(QStringLiteral("短信码"));
        keys->setFocus();
        QTest::keyClick(keys, Qt::Key_Return);
    });
    QVERIFY(ok);
    QCOMPARE(sys.GetKey(), QStringLiteral("短信码"));
    QCOMPARE(sys.CodeType, qint8(1));
    QVERIFY(!sys.AutoGetCode);
    // Escape rejects, so Execute returns false and the typed keyword never reaches sys.
    QVERIFY(!execute([&](Tfmpara* para) {
        child<QLineEdit>(para, "edtselkey")->setText(QStringLiteral("别的"));
        QTest::keyClick(para, Qt::Key_Escape);
    }));
    QCOMPARE(sys.GetKey(), QStringLiteral("短信码"));
}

void TestFrmpara::savedKeys() {
    // The directory and the cfg file inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("client.cfg"));
    TSettingsFile settings(path);
    const bool ok = execute([&](Tfmpara* para) {
        child<QLineEdit>(para, "edttime")->setText(QStringLiteral("9"));
        child<QCheckBox>(para, "chkcode")->setChecked(false);
        child<QRadioButton>(para, "rbnz")->setChecked(true);
        child<QLineEdit>(para, "edtselkey")->setText(QStringLiteral("短信码，动态码"));
        QVERIFY(child<QCheckBox>(para, "chknotice")->isChecked()); // the defaults: notices on, copying off
        QVERIFY(!child<QCheckBox>(para, "chkautocopy")->isChecked());
        child<QCheckBox>(para, "chknotice")->setChecked(false);
        child<QCheckBox>(para, "chkautocopy")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(para, "Button1"), Qt::LeftButton);
    });
    QVERIFY(ok);
    // SLKey is split on the full-width comma, while GetKey and the saved getkey entry keep the
    // text exactly as typed.
    QCOMPARE(sys.SLKey, (QStringList{QStringLiteral("短信码"), QStringLiteral("动态码")}));
    TUserInfo user;
    QVERIFY(settings.Save(user, sys, false));
    // Reads the file raw to check the stored form: booleans are written as "0" or "1" under the
    // config section.
    const ProfileFile file(path);
    const QString section = QStringLiteral("config");
    QCOMPARE(file.readString(section, QStringLiteral("codetime"), {}), QStringLiteral("9"));
    QCOMPARE(file.readString(section, QStringLiteral("autogetcode"), {}), QStringLiteral("0"));
    QCOMPARE(file.readString(section, QStringLiteral("codetype"), {}), QStringLiteral("1"));
    QCOMPARE(file.readString(section, QStringLiteral("getkey"), {}), QStringLiteral("短信码，动态码"));
    QCOMPARE(file.readString(section, QStringLiteral("codenotice"), {}), QStringLiteral("0"));
    QCOMPARE(file.readString(section, QStringLiteral("codecopy"), {}), QStringLiteral("1"));
    // And they come back at the next start.
    TSysInfo loaded;
    settings.Load(user, loaded);
    QCOMPARE(loaded.GetKey(), QStringLiteral("短信码，动态码"));
    QCOMPARE(loaded.GetCodeTime(), 9);
    QCOMPARE(loaded.CodeType, qint8(1));
    QVERIFY(!loaded.AutoGetCode);
    QVERIFY(!loaded.NotifyCode);
    QVERIFY(loaded.AutoCopyCode);
}

void TestFrmpara::testDialog_data() {
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("letters");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("result");
    // A null sample means Memo1 keeps the text the test dialog opens with; that text yields 336054
    // for one keyword and nothing for the other.
    const QString unchanged;
    QTest::newRow("sample") << "验证码" << false << unchanged << "提取结果：336054";
    QTest::newRow("no such keyword") << "校检码" << false << unchanged << "提取结果：未提取到验证码";
    QTest::newRow("full-width comma") << "校检码，验证码" << true << unchanged << "提取结果：336054";
    QTest::newRow("letters") << "验证码" << true << "  验证码：Ab12cd，请勿泄露 \n"
                             << "提取结果：Ab12cd";
    // In digits mode, a code that contains letters is still reported, but with a marker appended.
    QTest::newRow("digits only, a code with letters") << "验证码" << false << "验证码：Ab12cd，请勿泄露"
                                                      << "提取结果：Ab12cd（含字母）";
}

void TestFrmpara::testDialog() {
    QFETCH(QString, keys);
    QFETCH(bool, letters);
    QFETCH(QString, sample);
    QFETCH(QString, result);
    Tfmpara* para = showPara();
    // Padded with spaces; GetKey is later compared against keys without the padding, which shows
    // the lent list is trimmed.
    QPointer<Tfmsmstest> test = openTest(para, QStringLiteral("  ") + keys + QStringLiteral(" "), letters);
    QVERIFY(test);
    QVERIFY(test->isVisible());
    QVERIFY(!test->isModal()); // both dialogs stay usable
    QCOMPARE(test->windowTitle(), QStringLiteral("验证码提取测试"));
    QCOMPARE(child<QLabel>(test, "Label2")->text(), QStringLiteral("提取结果：未知"));
    QVERIFY(child<QPushButton>(test, "btnexit")->isHidden());
    if (!sample.isNull())
        child<QPlainTextEdit>(test, "Memo1")->setPlainText(sample);
    QTest::mouseClick(child<QPushButton>(test, "btnok"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(test, "Label2")->text(), result);
    // The values under test are in force while the test is open.
    QCOMPARE(sys.GetKey(), QString(keys).replace(QChar(0xFF0C), u','));
    QCOMPARE(sys.CodeType, qint8(letters ? 1 : 0));
    // Escape closes the test and puts back init's keywords and code type 0.
    QTest::keyClick(test, Qt::Key_Escape);
    QCOMPARE(sys.GetKey(), QStringLiteral("验证码,校检码,激活码"));
    QCOMPARE(sys.CodeType, qint8(0));
    QTRY_VERIFY(test.isNull()); // a closed test goes away
}

void TestFrmpara::blankKeywordsOpenNoTest() {
    Tfmpara* para = showPara();
    recorder->take();
    // Blank keywords open no test; they raise the same notice as a refused save and move focus to
    // edtselkey.
    QCOMPARE(openTest(para, QStringLiteral("  "), false), nullptr);
    QCOMPARE(notices(), QStringList{QStringLiteral("关键词不能为空！/1000")});
    QCOMPARE(para->focusWidget(), child<QLineEdit>(para, "edtselkey"));
}

void TestFrmpara::testsRestoredOnParentClose_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("closed") << false;
    QTest::newRow("saved") << true;
}

void TestFrmpara::testsRestoredOnParentClose() {
    QFETCH(bool, save);
    QList<QPointer<Tfmsmstest>> tests;
    // Both tests are opened inside the modal run; the second one's btnok leaves its keywords in
    // force when the parent closes.
    const bool ok = execute([&](Tfmpara* para) {
        for (const QString& keys : {QStringLiteral("激活码"), QStringLiteral("校检码")}) {
            tests.append(openTest(para, keys, true));
            QTest::mouseClick(child<QPushButton>(tests.last(), "btnok"), Qt::LeftButton);
        }
        QCOMPARE(sys.GetKey(), QStringLiteral("校检码"));
        child<QLineEdit>(para, "edtselkey")->setText(QStringLiteral("动态码"));
        child<QRadioButton>(para, "rbnum")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(para, save ? "Button1" : "Button2"), Qt::LeftButton);
    });
    // Button1 accepts and Button2 rejects, so ok follows save.
    QCOMPARE(ok, save);
    // Saving writes what the dialog shows, not what a test left behind; closing leaves what was in force.
    QCOMPARE(sys.GetKey(), save ? QStringLiteral("动态码") : QStringLiteral("验证码,校检码,激活码"));
    // Type 0 either way: saving writes rbnum, and closing restores init's 0.
    QCOMPARE(sys.CodeType, qint8(0));
    // The tests are children of the parameters dialog, so they go once it closes.
    QTRY_VERIFY(tests.first().isNull() && tests.last().isNull());
}

void TestFrmpara::severalTests() {
    Tfmpara* para = showPara();
    Tfmsmstest* first = openTest(para, QStringLiteral("激活码"), true);
    QTest::mouseClick(child<QPushButton>(first, "btnok"), Qt::LeftButton);
    // Pressing btnok is what puts a test's values in force; second and third are open before
    // either has pressed it.
    Tfmsmstest* second = openTest(para, QStringLiteral("验证码"), false);
    Tfmsmstest* third = openTest(para, QStringLiteral("校检码"), true);
    QVERIFY(first && second && third);
    QVERIFY(first->isVisible() && second->isVisible() && third->isVisible());
    QTest::mouseClick(child<QPushButton>(second, "btnok"), Qt::LeftButton);
    QCOMPARE(sys.GetKey(), QStringLiteral("验证码"));
    // Closing the first one puts back what was in force before any test, not its sibling's test values.
    first->reject();
    QCOMPARE(sys.GetKey(), QStringLiteral("验证码,校检码,激活码"));
    QCOMPARE(sys.CodeType, qint8(0));
    // The others still test their own keywords.
    QTest::mouseClick(child<QPushButton>(third, "btnok"), Qt::LeftButton);
    // Third still tests its own keyword, which finds no code in the preset text.
    QCOMPARE(child<QLabel>(third, "Label2")->text(), QStringLiteral("提取结果：未提取到验证码"));
    QTest::mouseClick(child<QPushButton>(second, "btnok"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(second, "Label2")->text(), QStringLiteral("提取结果：336054"));
    // A test opened while others are open also gives back the values from before the first.
    Tfmsmstest* fourth = openTest(para, QStringLiteral("激活码"), false);
    // After fourth was opened, closing both older tests still leaves the values from before any
    // test in force.
    third->close();
    second->close();
    QCOMPARE(sys.GetKey(), QStringLiteral("验证码,校检码,激活码"));
    // Pressing btnok on fourth lends its keywords again, even though they were restored a moment
    // earlier.
    QTest::mouseClick(child<QPushButton>(fourth, "btnok"), Qt::LeftButton);
    QCOMPARE(sys.GetKey(), QStringLiteral("激活码"));
    fourth->close();
    QCOMPARE(sys.GetKey(), QStringLiteral("验证码,校检码,激活码"));
    QCOMPARE(sys.CodeType, qint8(0));
}

// QTEST_MAIN creates the application object that these real widgets need.
QTEST_MAIN(TestFrmpara)
#include "tst_frmpara.moc"
