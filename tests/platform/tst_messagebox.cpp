/*
 * Tests DesktopPlatform's message boxes with a scale factor of 1.5, which is set before the
 * application starts. runBox arms a zero-interval timer and then blocks in messageBox. Once the
 * box is the visible, exposed active modal widget, the timer stops and hands the box to the test's
 * lambda. If the lambda leaves the box open, runBox closes it so that messageBox returns.
 * enterAnswers swaps in a proxy style for each button order, sharpIcon compares the icon's pixels
 * with its shown size, and addressCopied copies the address by button and by keyboard.
 */
#include "desktopplatform.h"
#include "platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <functional>

// The desktop's message boxes as the user meets them, at 150 %: which button Enter presses under each desktop's
// button order, an icon drawn for the screen's pixels, and an address that can be copied.

namespace {

// Fusion with the button order of another desktop (GNOME puts Cancel first).
class ButtonOrderStyle final : public QProxyStyle {
public:
    // Fusion does all the drawing and answers every hint except the button layout, and the proxy
    // takes ownership of the created style.
    explicit ButtonOrderStyle(int order) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), order(order) {}

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // QDialogButtonBox reads this hint to arrange its buttons, so returning a layout value
        // such as GnomeLayout reorders Ok and Cancel without that desktop running.
        if (hint == SH_DialogButtonLayout)
            return order;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

private:
    // A QDialogButtonBox::ButtonLayout value, stored as int because styleHint returns int.
    int order;
};

// Shows the box of text and kind, runs inside on it once it is up (inside ends it), and returns the answer.
int runBox(const QString& text, int kind, const std::function<void(QMessageBox*)>& inside) {
    // The timer has no parent, so it lives on while messageBox's nested event loop runs, and it
    // deletes itself once it has found the box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inside] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer ticks before the box is up, and each such tick simply returns so the zero
        // interval retries on the next pass of the event loop.
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box))
            return;
        // The timer stops before inside runs, so later ticks cannot call inside a second time.
        // deleteLater waits until this slot has returned.
        poll->stop();
        poll->deleteLater();
        inside(box);
        // done(0) ends the box's exec with 0, so a check that returned early still lets messageBox
        // return instead of hanging.
        if (box->isVisible()) // a failed check above must not leave the box waiting
            box->done(0);
    });
    // The timer must start first because messageBox does not return until the box is answered, and
    // the box's own event loop services the timer.
    poll->start(0);
    DesktopPlatform system;
    return system.messageBox(text, QStringLiteral("提示"), kind);
}

} // namespace

class TestMessageBox : public QObject {
    Q_OBJECT
public:
    // initMain runs before QTEST_MAIN creates the QApplication, which is when QT_SCALE_FACTOR is
    // read.
    static void initMain() { qputenv("QT_SCALE_FACTOR", "1.5"); }

private Q_SLOTS:
    void enterAnswers_data();
    void enterAnswers();
    void sharpIcon_data();
    void sharpIcon();
    void addressCopied();
};

void TestMessageBox::enterAnswers_data() {
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    const QList<std::pair<const char*, int>> orders{{"Windows", QDialogButtonBox::WinLayout},
                                                    {"KDE", QDialogButtonBox::KdeLayout},
                                                    {"GNOME", QDialogButtonBox::GnomeLayout},
                                                    {"macOS", QDialogButtonBox::MacLayout}};
    for (const auto& [name, order] : orders) {
        // Kind 4 is expected to default to Ok and kAskCautious to Cancel, under every button
        // order.
        QTest::addRow("%s, a question", name) << order << 4 << kIdOk;
        QTest::addRow("%s, a question that loses something", name) << order << kAskCautious << kIdCancel;
    }
}

void TestMessageBox::enterAnswers() {
    QFETCH(int, order);
    QFETCH(int, kind);
    QFETCH(int, answer);
    // setStyle takes ownership of the new style and deletes the previous one, so each row replaces
    // the last row's style.
    QApplication::setStyle(new ButtonOrderStyle(order));
    bool focused = false;
    const int got = runBox(QStringLiteral("是否继续？"), kind, [&](QMessageBox* box) {
        const QMessageBox::StandardButton expected = answer == kIdOk ? QMessageBox::Ok : QMessageBox::Cancel;
        // Focus and default are checked together, since the Enter below goes to the focused
        // widget, not to the expected button.
        focused = QApplication::focusWidget() == box->button(expected) && box->defaultButton() == box->button(expected);
        // A wrong focus shows up here as a wrong answer in got.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QVERIFY(focused);
    QCOMPARE(got, answer);
}

void TestMessageBox::sharpIcon_data() {
    QTest::addColumn<int>("kind");
    // Kinds 1 to 4 give the information, warning, error and question icons.
    QTest::newRow("information") << 1;
    QTest::newRow("warning") << 2;
    QTest::newRow("error") << 3;
    QTest::newRow("question") << 4;
}

void TestMessageBox::sharpIcon() {
    QFETCH(int, kind);
    // Plain Fusion is set so that no button order left by an earlier test carries over.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QSize pixels;
    QSize shown;
    qreal ratio = 0;
    runBox(QStringLiteral("已复制"), kind, [&](QMessageBox* box) {
        ratio = box->devicePixelRatioF();
        // This is QMessageBox's internal icon label. Without it, both sizes stay empty and the
        // isEmpty check below fails.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
        if (!label)
            return;
        const QPixmap icon = label->pixmap();
        pixels = icon.size();
        shown = icon.deviceIndependentSize().toSize();
    });
    QCOMPARE(ratio, 1.5);
    // As many pixels as the screen shows it with: none scaled up.
    QVERIFY(!shown.isEmpty());
    // For example, an icon shown 32 units wide must hold 48 by 48 pixels, and a 32-pixel pixmap
    // scaled up would fail this check.
    QCOMPARE(pixels, shown * 1.5);
    QCOMPARE(shown.width(), QApplication::style()->pixelMetric(QStyle::PM_MessageBoxIconSize));
}

void TestMessageBox::addressCopied() {
    // Cancel comes first here, as it does on GNOME.
    QApplication::setStyle(new ButtonOrderStyle(QDialogButtonBox::GnomeLayout));
    const QString address = QStringLiteral("http://127.0.0.1:1/register.aspx");
    QString byButton;
    QString byKeys;
    bool stayed = false;
    bool reached = false;
    const int got = runBox(QStringLiteral("无法打开浏览器，请复制下面的网址，在浏览器中打开：\n") + address, 2,
                           [&](QMessageBox* box) {
                               // The clipboard is cleared so that any text found afterwards can
                               // only have come from the click.
                               QApplication::clipboard()->clear();
                               auto* copy = box->findChild<QPushButton*>(QStringLiteral("btncopyurl"));
                               if (!copy)
                                   return;
                               QCOMPARE(copy->text(), QStringLiteral("复制网址"));
                               copy->click();
                               byButton = QApplication::clipboard()->text();
                               // The copy button must leave the box open. If it closes the box,
                               // the keyboard part is skipped and stayed fails.
                               stayed = box->isVisible();
                               if (!stayed)
                                   return;
                               // By keyboard: Tab reaches the text, which selects all and copies.
                               QApplication::clipboard()->clear();
                               auto* text = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                               // At most five Tabs are tried, so a label that never takes focus
                               // ends the loop rather than cycling.
                               for (int i = 0; i < 5 && box->focusWidget() != text; ++i)
                                   QTest::keyClick(box->focusWidget(), Qt::Key_Tab);
                               reached = box->focusWidget() == text;
                               if (!reached)
                                   return;
                               QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
                               QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
                               byKeys = QApplication::clipboard()->text();
                               // Escape ends the box.
                               QTest::keyClick(box, Qt::Key_Escape);
                           });
    // Escape is expected to answer 0, the same value that done(0) gives.
    QCOMPARE(got, 0);
    QCOMPARE(byButton, address);
    QVERIFY(stayed);
    QVERIFY(reached);
    // Ctrl+A selects the whole text, so only the end of what was copied is compared with the
    // address.
    QVERIFY2(byKeys.endsWith(address), qPrintable(byKeys));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
