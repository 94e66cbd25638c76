#include "actionlabel.h"
#include "focusstyle.h"
#include "palettecolours.h"
#include "readability.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

// Check boxes, links and disabled texts under the palettes users run the client with, measured on the pixels
// drawn: at least 3:1 for a control's edge, 4.5:1 for text.

namespace {

// Adwaita-dark as Qt 6.4's GTK theme hands it over (QT_QPA_PLATFORMTHEME=gtk3, GTK_THEME=Adwaita:dark, read from
// QApplication::palette()): the dark colours with the light theme's link colour (#308cc6) and GTK's faint
// insensitive text.
QPalette adwaitaDark() {
    QPalette p;
    const QColor window(0x32, 0x32, 0x32), base(0x24, 0x24, 0x24), text(0xf0, 0xf0, 0xf0), faint(0x82, 0x82, 0x82);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::Base, off ? window : base);
        p.setColor(group, QPalette::AlternateBase, QColor(0x2b, 0x2b, 0x2b));
        p.setColor(group, QPalette::WindowText, off ? faint : text);
        p.setColor(group, QPalette::Text, off ? faint : text);
        p.setColor(group, QPalette::ButtonText, off ? faint : text);
        p.setColor(group, QPalette::Light, QColor(0x4b, 0x4b, 0x4b));
        p.setColor(group, QPalette::Midlight, QColor(0x2a, 0x2a, 0x2a));
        p.setColor(group, QPalette::Mid, QColor(0x26, 0x26, 0x26));
        p.setColor(group, QPalette::Dark, off ? QColor(0xbe, 0xbe, 0xbe) : QColor(0x21, 0x21, 0x21));
        p.setColor(group, QPalette::Shadow, QColor(0x19, 0x19, 0x19));
        p.setColor(group, QPalette::Highlight, off ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8c, 0xc6));
        p.setColor(group, QPalette::HighlightedText, text);
        p.setColor(group, QPalette::Link, QColor(0x30, 0x8c, 0xc6));
        p.setColor(group, QPalette::LinkVisited, QColor(0xff, 0x00, 0xff));
        p.setColor(group, QPalette::PlaceholderText, text);
    }
    return p;
}

// The highest contrast of any pixel in area against the colour at backAt: for text, its glyphs' core colour.
double strongest(const QImage& image, const QRect& area, const QPoint& backAt) {
    const QColor back = image.pixelColor(backAt);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, ContrastRatio(image.pixelColor(x, y), back));
    return best;
}

} // namespace

class TestReadableColours : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void measured_data();
    void measured();
    void readableColoursKeepWhatReads();
};

void TestReadableColours::initTestCase() {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    TFocusStyle::Install();
    InstallReadableColours();
}

void TestReadableColours::measured_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light Fusion") << QApplication::style()->standardPalette();
    QTest::newRow("Adwaita-dark") << adwaitaDark();
    QTest::newRow("dark Fusion") << DarkPalette();
}

void TestReadableColours::measured() {
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);
    // The program's palette follows the one set, made readable, once the change has gone round.
    QTRY_VERIFY(SameReadableColours(QApplication::palette(), ReadablePalette(QApplication::palette())));
    QCOMPARE(QApplication::palette().color(QPalette::Link),
             ReadablePalette(palette, TabPageColour(QApplication::style(), palette)).color(QPalette::Link));

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QCheckBox(QStringLiteral("窗口置顶"));
    auto* choice = new QRadioButton(QStringLiteral("数字或字母")); // unchecked: its edge alone shows it
    auto* link = new QLabel(QStringLiteral("释放号码"));
    StyleAsLink(link);
    auto* state = new QLabel(QStringLiteral("已获取"));
    state->setEnabled(false);
    auto* pager = new QPushButton(QStringLiteral("下一页"));
    pager->setEnabled(false);
    pager->setFlat(true);
    auto* rows = new QTreeWidget;
    rows->setHeaderHidden(true);
    rows->setRootIsDecorated(false);
    auto* row = new QTreeWidgetItem(rows);
    row->setCheckState(0, Qt::Unchecked);
    auto* pages = new QTabWidget; // a page of the main window: the style fills it in a colour of its own
    pages->setMinimumHeight(120);
    auto* page = new QWidget;
    auto* multi = new QCheckBox(QStringLiteral("同一项目同一号码接收多条短信"), page);
    multi->move(10, 10);
    auto* pageLink = new QLabel(QStringLiteral("打开注册页面"), page);
    StyleAsLink(pageLink);
    pageLink->move(10, 40);
    auto* pagePager = new QPushButton(QStringLiteral("上一页"), page);
    pagePager->setEnabled(false);
    pagePager->setFlat(true);
    pagePager->move(120, 40);
    // The catalogue's pager: labels styled as links that take the focus, which Qt draws as a text document.
    auto* pageFirst = new QLabel(QStringLiteral("首页"), page);
    StyleAsLink(pageFirst);
    MakeActionLabel(pageFirst);
    SetLinkEnabled(pageFirst, false);
    pageFirst->move(200, 40);
    pages->addTab(page, QStringLiteral("获取验证码"));
    for (QWidget* w : std::initializer_list<QWidget*>{box, choice, link, state, pager, rows, pages})
        layout->addWidget(w);
    window.resize(300, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage image = window.grab().toImage();
    const auto inWindow = [&](QWidget* w, const QRect& r) {
        return QRect(w->mapTo(&window, r.topLeft()), r.size());
    };

    // The unchecked box's edge against the window around it.
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = inWindow(box, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box));
    const QPoint beside = indicator.topLeft() - QPoint(2, 2);
    QVERIFY2(strongest(image, indicator, beside) >= 3.0,
             qPrintable(QString::number(strongest(image, indicator, beside))));
    // A radio button's edge likewise.
    QStyleOptionButton round;
    round.initFrom(choice);
    const QRect dot =
        inWindow(choice, choice->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &round, choice));
    QVERIFY2(strongest(image, dot, dot.topLeft() - QPoint(2, 2)) >= 3.0,
             qPrintable(QString::number(strongest(image, dot, dot.topLeft() - QPoint(2, 2)))));
    // The same on a tab page.
    option.initFrom(multi);
    const QRect onPage = inWindow(multi, multi->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, multi));
    const QPoint besideOnPage = onPage.topLeft() - QPoint(2, 2);
    QVERIFY2(strongest(image, onPage, besideOnPage) >= 3.0,
             qPrintable(QString::number(strongest(image, onPage, besideOnPage))));
    // A row's box against the list: the row has no text, only the box.
    const QRect rowArea = inWindow(rows->viewport(), rows->visualItemRect(row));
    const QPoint listBack = inWindow(rows->viewport(), QRect(rows->viewport()->width() - 3, 1, 1, 1)).topLeft();
    QVERIFY2(strongest(image, rowArea, listBack) >= 3.0,
             qPrintable(QString::number(strongest(image, rowArea, listBack))));
    // Texts: a link, a disabled label that carries a state, a disabled pager button, and on a tab page a link, a
    // pager button and a disabled pager link.
    for (QWidget* w : std::initializer_list<QWidget*>{link, state, pager, pageLink, pagePager, pageFirst}) {
        const QRect area = inWindow(w, w->rect());
        const double ratio = strongest(image, area, area.topLeft() + QPoint(1, 1));
        QVERIFY2(ratio >= 4.5, qPrintable(w->metaObject()->className() + QStringLiteral(" ") + QString::number(ratio)));
    }
}

void TestReadableColours::readableColoursKeepWhatReads() {
    // The dark theme's link turns lighter and stays blue; a palette that reads already is left as it is.
    const QPalette dark = adwaitaDark();
    const QColor link = ReadablePalette(dark).color(QPalette::Link);
    QVERIFY(link.lightnessF() > dark.color(QPalette::Link).lightnessF());
    QCOMPARE(link.hue(), dark.color(QPalette::Link).hue());
    const QPalette readable = ReadablePalette(dark);
    QVERIFY(SameReadableColours(ReadablePalette(readable), readable));
    QCOMPARE(ReadablePalette(DarkPalette()).color(QPalette::Link), DarkPalette().color(QPalette::Link));
}

QTEST_MAIN(TestReadableColours)
#include "tst_readablecolours.moc"
