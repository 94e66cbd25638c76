#include "desktopplatform.h"

#include "desktopnotices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// A failure of the opener after this long is the browser's own end, not a failure to open.
constexpr qint64 kOpenerVerdictMs = 10000;

// The box's icon drawn at size (device-independent) for ratio: a circle in the kind's colour with its sign in white,
// sharp at any scale.
QPixmap DrawnIcon(QMessageBox::Icon icon, int size, qreal ratio) {
    QColor colour(0x1c, 0x71, 0xd8); // information and question: blue
    QString sign = QStringLiteral("i");
    if (icon == QMessageBox::Question) {
        sign = QStringLiteral("?");
    } else if (icon == QMessageBox::Warning) {
        colour = QColor(0xc6, 0x46, 0x00);
        sign = QStringLiteral("!");
    } else if (icon == QMessageBox::Critical) {
        colour = QColor(0xc0, 0x1c, 0x28);
        sign = QStringLiteral("\u00d7");
    }
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
    QFont font;
    font.setBold(true);
    font.setPixelSize(size * 2 / 3);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, sign);
    return pixmap;
}

// The box's icon for ratio: the style's (the desktop's icon theme) when it has one large enough for the screen's
// pixels, drawn otherwise. Qt's own icons exist at 32 px only and would be scaled up, blurred.
QPixmap SharpIcon(QMessageBox::Icon icon, const QWidget* box, qreal ratio) {
    QStyle::StandardPixmap which = QStyle::SP_MessageBoxInformation;
    if (icon == QMessageBox::Question)
        which = QStyle::SP_MessageBoxQuestion;
    else if (icon == QMessageBox::Warning)
        which = QStyle::SP_MessageBoxWarning;
    else if (icon == QMessageBox::Critical)
        which = QStyle::SP_MessageBoxCritical;
    const int size = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
    const int needed = int(std::ceil(size * ratio));
    const QIcon themed = box->style()->standardIcon(which, nullptr, box);
    const QList<QSize> sizes = themed.availableSizes();
    const bool largeEnough =
        std::any_of(sizes.cbegin(), sizes.cend(), [needed](const QSize& s) { return s.width() >= needed; });
    return largeEnough ? themed.pixmap(QSize(size, size), ratio) : DrawnIcon(icon, size, ratio);
}

// The address a box ends with (a browser could not open it), or nothing.
QString TrailingAddress(const QString& text) {
    const QString last = text.section(u'\n', -1).trimmed();
    return last.startsWith(QLatin1String("http://")) || last.startsWith(QLatin1String("https://")) ? last : QString();
}

// Without an owner (it stays on top of everything), but over the window the user is working in, as a box with
// an owner would be.
class CentredMessageBox final : public QMessageBox {
public:
    CentredMessageBox() {
        over = QApplication::activeWindow();
        const auto windows = QApplication::topLevelWidgets();
        for (auto it = windows.cbegin(); !over && it != windows.cend(); ++it) {
            const Qt::WindowType type = (*it)->windowType();
            if ((*it)->isVisible() && (type == Qt::Window || type == Qt::Dialog))
                over = *it;
        }
    }

    // A button that copies address and leaves the box open: the button box, which would end the box at any of
    // its buttons, no longer hears its clicks.
    void AddCopyButton(const QString& address) {
        QPushButton* copy = addButton(QCoreApplication::translate("Platform", "复制网址"), QMessageBox::ActionRole);
        copy->setObjectName(QStringLiteral("btncopyurl"));
        QObject::disconnect(copy, &QAbstractButton::clicked, findChild<QDialogButtonBox*>(), nullptr);
        QObject::connect(copy, &QAbstractButton::clicked, copy,
                         [address] { QGuiApplication::clipboard()->setText(address); });
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box
        if (over && over->isVisible())
            move(over->frameGeometry().center() - rect().center());
        if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
            label->setPixmap(SharpIcon(icon(), this, devicePixelRatioF()));
        // The text takes the focus by Tab too, so its address can be selected and copied by keyboard.
        if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
            text->setFocusPolicy(Qt::StrongFocus);
    }

private:
    QPointer<QWidget> over;
};

} // namespace

int DesktopPlatform::messageBox(const QString& text, const QString& caption, int kind) {
    CentredMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // An address in it can be selected and copied, by mouse and by keyboard.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    switch (kind) {
    case 1:
        box.setIcon(QMessageBox::Information);
        break;
    case 2:
        box.setIcon(QMessageBox::Warning);
        break;
    case 3:
        box.setIcon(QMessageBox::Critical);
        break;
    default:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (IsQuestion(kind)) {
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Enter does what the question proposes, unless that loses something; the desktop's button order (Cancel
        // first on GNOME) must not decide it.
        box.setDefaultButton(kind == kAskCautious ? QMessageBox::Cancel : QMessageBox::Ok);
        box.exec();
        return box.clickedButton() == box.button(QMessageBox::Ok) ? kIdOk : kIdCancel;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (const QString address = TrailingAddress(text); !address.isEmpty())
        box.AddCopyButton(address);
    box.exec();
    return 0;
}

void DesktopPlatform::openUrl(const QString& url, std::function<void()> failed) {
    // xdg-open tells by its exit status whether anything took the address; QDesktopServices only that it
    // started xdg-open.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(QUrl(url)))
            failed();
        return;
    }
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer started;
    started.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, started](int code, QProcess::ExitStatus status) {
                         process->deleteLater();
                         if ((status != QProcess::NormalExit || code != 0) && started.elapsed() < kOpenerVerdictMs)
                             failed();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        failed();
    });
    process->start();
}

bool DesktopPlatform::trayAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool DesktopPlatform::desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) {
    return DesktopNotices::instance().show(title, text, std::move(clicked));
}
