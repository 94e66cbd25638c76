/*
 * Checks every window of the client for untranslated text and clipped captions. The parent runs
 * one test row per language and scale. Each row starts a child process, through RunChildWalk, with
 * the language in KELO_LANGUAGE. The child scripts the server's answers, signs in and opens each
 * window in turn, passing it to a Walk. The Walk collects a line for each Chinese text shown in
 * English (widgets listed in kData are exempt), each caption whose measured width exceeds its
 * room, and each designed text that differs from what the language calls for. The child prints
 * those lines, and the parent fails the row if any came back.
 */
#include "childwalk.h"
#include "clientfixture.h"
#include "clockstep.h"
#include "elidedlabel.h"
#include "framecode.h"
#include "framemob.h"
#include "frmgetone.h"
#include "frmhistory.h"
#include "frmmain.h"
#include "frmprolist.h"
#include "frmupwin.h"
#include "frmwait.h"
#include "pipeline.h"
#include "settingsfile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

// Every window of the client in English and in Chinese, at 100 % and 150 % on a 1366x768 screen: in English no
// text of the client's own is Chinese, in Chinese the designed texts are shown as they stand, and in both no
// caption is cut off. A scale is read once per process, so each language and scale runs in a child process of
// this test, which prints what it found wrong; the parent judges it.

namespace {

// Widgets that show what the service sent or the user typed (project names, numbers, SMS, accounts, keywords):
// shown as they come, in any language.
const QStringList kData{QStringLiteral("cbopro"),     QStringLiteral("lblinfo"),   QStringLiteral("Memo1"),
                        QStringLiteral("cborecv"),    QStringLiteral("listpro"),   QStringLiteral("tbhistory"),
                        QStringLiteral("cboaccount"), QStringLiteral("edtselkey"), QStringLiteral("gb")};

// Covers CJK Extension A through the Unified Ideographs, plus the Compatibility Ideographs.
// Chinese punctuation such as U+3001 lies outside these ranges and does not count.
bool hasHan(const QString& text) {
    static const QRegularExpression han(QStringLiteral("[\\x{3400}-\\x{9fff}\\x{f900}-\\x{faff}]"));
    return han.match(text).hasMatch();
}

// Strips mnemonic marks: "&File" becomes "File". In "&&" only the second & is matched (the first
// is followed by &), so it becomes "&".
QString shown(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
}

// Each line of the text is measured, and the widest line sets the result. Empty text gives 0.
int widest(const QFontMetrics& fm, const QString& text) {
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// A frame's box ("gb") is titled with its project's name.
bool isData(const QWidget* w) {
    // Only the widget's own object name is compared. Children of a listed widget are still
    // checked.
    return kData.contains(w->objectName());
}

// What is wrong with the visible texts under root: "<window> <object>: <problem>: <text>".
class Walk {
public:
    explicit Walk(bool english) : english(english) {}

    // A missing or hidden window is recorded as "not shown". Below root, hidden widgets and
    // separate top-level windows are skipped. Each remaining widget is measured by the first type
    // in the else-if chain that it matches.
    void window(const QString& name, QWidget* root) {
        if (!root || !root->isVisible()) {
            problems << name + QStringLiteral(": not shown");
            return;
        }
        // Lets pending layout run before sizes are read.
        QCoreApplication::processEvents();
        const QRect room = root->screen()->availableGeometry();
        // Only a top-level window is compared against the screen's available area.
        if (root->isWindow() && (root->width() > room.width() || root->height() > room.height()))
            report(name, root, QStringLiteral("larger than the screen"), root->windowTitle());
        text(name, root, root->windowTitle());
        QList<QWidget*> all = root->findChildren<QWidget*>();
        all.prepend(root);
        for (QWidget* w : all) {
            if (!w->isVisible() || (w->isWindow() && w != root))
                continue;
            text(name, w, w->toolTip());
            text(name, w, w->accessibleName());
            // Labels and buttons whose geometry reaches outside their parent's rect are reported
            // by object name.
            if ((qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)) && w->parentWidget() &&
                !w->parentWidget()->rect().contains(w->geometry()))
                report(name, w, QStringLiteral("outside its parent"), w->objectName());
            if (auto* label = qobject_cast<QLabel*>(w))
                labelText(name, label);
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                buttonText(name, button);
            else if (auto* box = qobject_cast<QGroupBox*>(w))
                fits(name, box, box->title(), box->fontMetrics().horizontalAdvance(shown(box->title())) + 16,
                     box->width());
            else if (auto* tabs = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    fits(name, tabs, tabs->tabText(i),
                         tabs->fontMetrics().horizontalAdvance(shown(tabs->tabText(i))) +
                             tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs),
                         tabs->tabRect(i).width());
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                fits(name, edit, edit->placeholderText(),
                     edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 8, edit->width());
            else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
                text(name, memo, memo->placeholderText());
            else if (auto* combo = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < combo->count(); ++i)
                    text(name, combo, combo->itemText(i));
            else if (auto* header = qobject_cast<QHeaderView*>(w))
                headerTexts(name, header);
            else if (auto* bar = qobject_cast<QMenuBar*>(w))
                for (QAction* menu : bar->actions())
                    actionTexts(name, bar, menu);
        }
    }

    // A message box as the platform was asked to show it.
    void box(const QString& text_, const QString& caption) {
        // No widget is passed, so isData cannot exempt a message box's text or caption.
        text(QStringLiteral("box"), nullptr, text_);
        text(QStringLiteral("box"), nullptr, caption);
    }

    // The designed text a control shows: the source text in Chinese, anything else in English.
    void designed(const QString& name, const QWidget* w, const QString& source) {
        QString now;
        if (auto* label = qobject_cast<const QLabel*>(w))
            now = label->text();
        else if (auto* button = qobject_cast<const QAbstractButton*>(w))
            now = button->text();
        else if (auto* box = qobject_cast<const QGroupBox*>(w))
            now = box->title();
        else
            now = w->windowTitle();
        // In English, text equal to the source means it was not translated. In Chinese, any
        // difference from the source is reported.
        if (english ? now == source : now != source)
            report(name, w, english ? QStringLiteral("not translated") : QStringLiteral("not the designed text"), now);
    }

    // The columns of a list that hold the client's own words (a project's type, state, favourite mark): whole
    // in the column, and in the language shown.
    void cells(const QString& name, QTreeWidget* list, const QList<int>& columns) {
        // A list with no rows counts as a problem, since its cells could not be judged.
        if (!list || list->topLevelItemCount() == 0) {
            problems << name + QStringLiteral(": no rows");
            return;
        }
        int widths = 0;
        for (int c = 0; c < list->columnCount(); ++c)
            widths += list->isColumnHidden(c) ? 0 : list->columnWidth(c);
        if (widths > list->viewport()->width())
            report(name, list,
                   QStringLiteral("columns behind a scroll bar (%1 of %2)").arg(widths).arg(list->viewport()->width()),
                   QString());
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            for (int column : columns) {
                const QString t = list->topLevelItem(row)->text(column);
                const QRect cell = list->visualItemRect(list->topLevelItem(row));
                const int need = list->fontMetrics().horizontalAdvance(t) + 8;
                if (english && hasHan(t))
                    report(name, list, QStringLiteral("Chinese"), t);
                // A text needs its width plus 8 px, with 1 px of slack. Rows with an invalid
                // visual rect get no width check.
                if (need > list->columnWidth(column) + 1 && cell.isValid())
                    report(name, list, QStringLiteral("cut off (%1 of %2)").arg(list->columnWidth(column)).arg(need),
                           t);
            }
        }
    }

    QStringList problems;

private:
    void report(const QString& name, const QObject* w, const QString& what, const QString& text_) {
        // Lines read "<window> <object>: <problem>: <text>". With no widget, the object part is
        // empty.
        problems << QStringLiteral("%1 %2: %3: %4").arg(name, w ? w->objectName() : QString(), what, text_);
    }

    // Only in English, and only outside the data widgets, is Chinese counted as a problem.
    void text(const QString& name, const QWidget* w, const QString& text_) {
        if (english && hasHan(text_) && !(w && isData(w)))
            report(name, w, QStringLiteral("Chinese"), text_);
    }

    void fits(const QString& name, const QWidget* w, const QString& text_, int need, int have) {
        text(name, w, text_);
        // Empty text is never cut off. With 1 px of slack, needing 101 px in 100 px still passes.
        if (!text_.isEmpty() && need > have + 1)
            report(name, w, QStringLiteral("cut off (%1 of %2)").arg(have).arg(need), text_);
    }

    // Labels showing a pixmap are skipped, and rich text is reduced to plain text first. A
    // word-wrapped label is judged by whether its height fits its width. Any other label is judged
    // by the width of its widest line.
    void labelText(const QString& name, QLabel* label) {
        const QString t = label->text();
        if (t.isEmpty() || !label->pixmap().isNull())
            return;
        QString plain = t;
        if (Qt::mightBeRichText(t)) {
            QTextDocument doc;
            doc.setHtml(t);
            plain = doc.toPlainText();
        }
        text(name, label, plain);
        // A negative indent counts as 0.
        const int margins = 2 * label->margin() + std::max(label->indent(), 0);
        if (label->wordWrap()) {
            if (label->heightForWidth(label->width()) > label->height() + 1)
                report(name, label, QStringLiteral("cut off below"), plain);
            return;
        }
        const int need = widest(label->fontMetrics(), shown(plain));
        const int have = label->contentsRect().width() - margins;
        if (need <= have + 1)
            return;
        // Shortened on purpose, with the whole text at hand.
        if (qobject_cast<TElidedLabel*>(label) && label->toolTip() == plain)
            return;
        report(name, label, QStringLiteral("cut off (%1 of %2)").arg(have).arg(need), plain);
    }

    void buttonText(const QString& name, QAbstractButton* button) {
        const QString t = shown(button->text());
        // An icon adds its width plus 4 px. Check boxes and radio buttons add the style's
        // indicator width and label spacing; other buttons add 8 px.
        int need =
            button->fontMetrics().horizontalAdvance(t) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            need += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                    button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        else
            need += 8; // inside the bevel
        fits(name, button, button->text(), need, button->width());
    }

    void headerTexts(const QString& name, QHeaderView* header) {
        QAbstractItemModel* model = header->model();
        if (!model)
            return;
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString t = model->headerData(i, header->orientation()).toString();
            // Horizontal headers are measured against their section size. Vertical headers are
            // checked for Chinese only.
            if (header->orientation() == Qt::Horizontal)
                fits(name, header, t, header->fontMetrics().horizontalAdvance(t) + 8, header->sectionSize(i));
            else
                text(name, header, t);
        }
    }

    // Walks submenus recursively. Problems are reported against owner, the menu bar.
    void actionTexts(const QString& name, const QWidget* owner, QAction* action) {
        // Each language is offered under its own name.
        if (action->objectName() != QLatin1String("LanguageChinese"))
            text(name, owner, shown(action->text()));
        if (QMenu* menu = action->menu())
            for (QAction* item : menu->actions())
                actionTexts(name, owner, item);
    }

    const bool english;
};

bool waitFor(const std::function<bool()>& done) {
    // Waits at most 30 seconds, processing events while it waits.
    return QTest::qWaitFor(done, 30000);
}

// The child: one language; prints a line per problem, and "done" at the end.
int child(int argc, char** argv) {
    // Each step that cannot be reached returns a different code, from 2 to 10, instead of printing
    // problems.
    QApplication app(argc, argv);
    const bool english = qEnvironmentVariable("KELO_LANGUAGE") == QLatin1String("en");
    Walk walk(english);
    ClientFixture client;
    client.writeConfig(
        {QStringLiteral("first=1"), QStringLiteral("language=") + qEnvironmentVariable("KELO_LANGUAGE")});
    // Two favourites, so that one receiving frame and one sending frame can be opened. The
    // catalogue gets three projects.
    client.server.script(QStringLiteral("getfavpro"),
                         "2\r\n1002`京东`jd.com`1`0`x`说明`10690001\r\n1003`小熊商城`xx.com`1`1`x`说明`10690002\r\n");
    client.server.script(QStringLiteral("getinfo"), "13800000001|x");
    client.server.script(QStringLiteral("getVcodeAndHoldMobilenum"), "OK|【京东】验证码4321");
    client.server.script(QStringLiteral("getfavlist"), "OK|1002,");
    client.server.script(QStringLiteral("getprolist"),
                         "3\n1002`京东`jd.com`1`0`1\n1003`小熊商城`xx.com`1`1`0\n1004`海豚音乐`hd.com`1`2`1");
    client.start();
    if (!client.waitForHost())
        return 2;

    // The login window, and its message when the name is missing.
    walk.window(QStringLiteral("login"), LoginWindow());
    walk.designed(QStringLiteral("login"), client.loginChild<QPushButton>("btnlogin"), QStringLiteral("马上登录"));
    walk.designed(QStringLiteral("login"), client.loginChild<QCheckBox>("chkpwd"), QStringLiteral("记住密码"));
    QTest::mouseClick(client.loginChild<QPushButton>("btnlogin"), Qt::LeftButton);
    if (!client.signIn())
        return 3;

    // The get-code page with a receiving frame that has its code, and a sending frame.
    if (!waitFor([] { return fmkelomain->objfmcode->FavouritesLoaded() && fmkelomain->Pipeline()->bhttpdone; }))
        return 4;
    auto* projects = client.mainChild<QComboBox>("cbopro");
    // Opens one frame per project, matched by part of its name, and waits for each frame to be
    // added.
    for (const char* project : {"京东", "小熊商城"}) {
        projects->setCurrentIndex(projects->findText(QString::fromUtf8(project), Qt::MatchContains));
        const qsizetype before = fmkelomain->objfmcode->Frames().size();
        QTest::mouseClick(client.mainChild<QPushButton>("btnget"), Qt::LeftButton);
        if (!waitFor([before] { return fmkelomain->objfmcode->Frames().size() == before + 1; }))
            return 5;
    }
    // Steps the fake clock until some frame shows a code1 widget, the frame with its code.
    if (!StepClockUntil(client.platform, [] {
            const QList<Tframemob*> frames = fmkelomain->objfmcode->Frames();
            return std::any_of(frames.cbegin(), frames.cend(), [](const Tframemob* frame) {
                return frame->findChild<QWidget*>(QStringLiteral("code1")) != nullptr;
            });
        }))
        return 6;
    if (!waitFor([] { return fmkelomain->Pipeline()->bhttpdone; }))
        return 7;
    walk.window(QStringLiteral("main"), fmkelomain);
    walk.designed(QStringLiteral("main"), client.mainChild<QPushButton>("btnget"), QStringLiteral("获取号码"));
    walk.designed(QStringLiteral("main"), client.mainChild<QPushButton>("btnfree"), QStringLiteral("释放所有"));
    walk.designed(QStringLiteral("main"), client.mainChild<QCheckBox>("chktop"), QStringLiteral("窗口置顶"));

    // The catalogue.
    client.mainChild<QTabWidget>("PageControl1")->setCurrentIndex(1);
    // The catalogue is walked only once its list request has been answered.
    if (!waitFor([&client] {
            return fmkelomain->Pipeline()->bhttpdone && client.server.answered(QStringLiteral("getprolist")) > 0;
        }))
        return 8;
    walk.window(QStringLiteral("catalogue"), fmkelomain);
    // Columns 2, 5 and 6 are the ones holding the client's own words.
    walk.cells(QStringLiteral("catalogue"), client.mainChild<QTreeWidget>("listpro"), {2, 5, 6});
    walk.designed(QStringLiteral("catalogue"),
                  fmkelomain->objfmpro->findChild<QPushButton*>(QStringLiteral("btnsearch")),
                  QStringLiteral("搜    索"));
    client.mainChild<QTabWidget>("PageControl1")->setCurrentIndex(0);

    // 参数设置 and its test dialog: modal, so walked from inside.
    bool paraWalked = false;
    // ShowPara runs the dialog modally. This zero-delay timer fires inside the dialog's event
    // loop, walks the dialog and its test dialog, then rejects it so that ShowPara returns.
    // paraWalked is set only if the test dialog was shown.
    QTimer::singleShot(0, [&] {
        auto* para = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!para)
            return;
        walk.window(QStringLiteral("parameters"), para);
        walk.designed(QStringLiteral("parameters"), para, QStringLiteral("参数设置"));
        // Button3 opens fmsmstest. btnok is clicked before the walk, so the walk sees the dialog
        // after it has acted.
        para->findChild<QPushButton*>(QStringLiteral("Button3"))->click();
        auto* test = para->findChild<QDialog*>(QStringLiteral("fmsmstest"));
        if (test && waitFor([test] { return test->isVisible(); })) {
            test->findChild<QPushButton*>(QStringLiteral("btnok"))->click();
            walk.window(QStringLiteral("test"), test);
            walk.designed(QStringLiteral("test"), test, QStringLiteral("验证码提取测试"));
            paraWalked = true;
        }
        para->reject();
    });
    fmkelomain->ShowPara();
    if (!paraWalked)
        return 9;

    // The specified number, the history and the update window.
    FrmGetOne->show();
    walk.window(QStringLiteral("getone"), FrmGetOne);
    walk.designed(QStringLiteral("getone"), FrmGetOne->findChild<QPushButton*>(QStringLiteral("btnOK")),
                  QStringLiteral("确  定"));
    FrmGetOne->hide();
    fmkelomain->N17Click();
    if (!waitFor([] { return fmkelomain->fmhistory && fmkelomain->fmhistory->isVisible(); }))
        return 10;
    walk.window(QStringLiteral("history"), fmkelomain->fmhistory);
    walk.designed(QStringLiteral("history"), fmkelomain->fmhistory, QStringLiteral("历史记录"));
    fmkelomain->fmhistory->close();
    Tfmupwin update(fmkelomain);
    update.show();
    walk.window(QStringLiteral("update"), &update);
    update.hide();

    // The wait window's text, and the messages of the about box and the language menu.
    fmwait->show();
    walk.window(QStringLiteral("wait"), fmwait);
    walk.designed(QStringLiteral("wait"), fmwait->findChild<QLabel*>(QStringLiteral("Label1")),
                  QStringLiteral("[取消]"));
    fmwait->hide();
    // The about box and the language menu each ask for a message box. Together with the login
    // click above, that makes the three boxes checked below.
    fmkelomain->findChild<QAction*>(QStringLiteral("About1"))->trigger();
    fmkelomain->findChild<QAction*>(english ? QStringLiteral("LanguageChinese") : QStringLiteral("LanguageEnglish"))
        ->trigger();
    // The other language is written for the next start, and the message says when it comes.
    const QString chosen = english ? QStringLiteral("zh_CN") : QStringLiteral("en");
    if (TSettingsFile(client.configPath()).Language() != chosen)
        walk.problems << QStringLiteral("menu: the language chosen was not written");
    if (client.platform.messageBoxes.isEmpty() ||
        client.platform.messageBoxes.last().text !=
            (english ? QStringLiteral("The language changes the next time the program starts")
                     : QStringLiteral("界面语言将在程序下次启动时更改")))
        walk.problems << QStringLiteral("menu: no word of the next start");
    for (const auto& box : client.platform.messageBoxes)
        walk.box(box.text, box.caption);
    if (client.platform.messageBoxes.size() < 3)
        walk.problems << QStringLiteral("box: fewer messages than asked for");

    for (const QString& line : walk.problems)
        std::printf("%s\n", qPrintable(line));
    return ChildWalkDone();
}

} // namespace

class TestLanguages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindow_data();
    void everyWindow();
};

void TestLanguages::everyWindow_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("scale");
    // Four rows: each language at scale 1 and at scale 1.5.
    for (const char* language : {"en", "zh_CN"})
        for (const char* scale : {"1", "1.5"})
            QTest::addRow("%s at %s", language, scale) << QString::fromLatin1(language) << QString::fromLatin1(scale);
}

void TestLanguages::everyWindow() {
    QFETCH(QString, language);
    QFETCH(QString, scale);
    // The child runs with the row's scale and the language in its environment. failure explains
    // why the run itself went wrong. lines holds what the child printed.
    TChildWalk run;
    run.scale = scale;
    run.environment = {{QStringLiteral("KELO_LANGUAGE"), language}};
    QStringList lines;
    QString failure;
    QVERIFY2(RunChildWalk(run, lines, failure), qPrintable(failure));
    QVERIFY2(lines.isEmpty(), qPrintable(lines.join(QLatin1Char('\n'))));
}

int main(int argc, char** argv) {
    // A child run gets its own QApplication in child(), so its scale applies to that process
    // alone. The parent's QApplication only runs the test object.
    if (IsChildWalk(argc, argv))
        return child(argc, argv);
    QApplication app(argc, argv);
    TestLanguages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_languages.moc"
