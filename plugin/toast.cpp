#include "toast.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

QPointer<Toast> Toast::s_current;

namespace {

constexpr int kFadeMs = 300;
constexpr int kMaxWidth = 420; // wider texts wrap
constexpr int kGap = 8;        // between a notice and a dialog it keeps clear of

// Moves a notice at `at` off the visible dialogs it would cover: above each, else below it, else beside it.
QPoint clearOfDialogs(QPoint at, const QSize& size) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        auto* dialog = qobject_cast<QDialog*>(w);
        if (!dialog || !dialog->isVisible() || !QRect(at, size).intersects(dialog->frameGeometry()))
            continue;
        const QRect d = dialog->frameGeometry();
        const QRect screen = dialog->screen()->availableGeometry();
        if (d.top() - kGap - size.height() >= screen.top())
            at.setY(d.top() - kGap - size.height());
        else if (d.bottom() + kGap + size.height() <= screen.bottom())
            at.setY(d.bottom() + kGap);
        else
            at.setX(d.right() + kGap);
    }
    return at;
}

} // namespace

Toast::Toast(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint),
      m_label(new QLabel(this)), m_fade(new QPropertyAnimation(this, "windowOpacity", this)) {
    setObjectName(QStringLiteral("msgdlgToast"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("Toast { background: #323232; border-radius: 6px; }"
                                 "QLabel { color: white; padding: 10px 18px; font-size: 10pt; }"));
    setAttribute(Qt::WA_StyledBackground);
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);

    m_hold.setSingleShot(true);
    connect(&m_hold, &QTimer::timeout, this, &Toast::fadeOut);
    m_fade->setDuration(kFadeMs);
    m_fade->setEndValue(0.0);
    connect(m_fade, &QPropertyAnimation::finished, this, &QWidget::close);
}

int Toast::DisplayMs(const QString& text, int itime) {
    const int floor = std::min<qsizetype>(500 + 60 * text.size(), 2500);
    return std::max(itime, floor);
}

Toast* Toast::Current() {
    return s_current;
}

void Toast::Show(const QString& text, bool centred, QWidget* owner, int itime) {
    if (text.isEmpty())
        return; // an empty notice says nothing
    if (s_current && s_current->parentWidget() != owner) {
        s_current->close();
        s_current = nullptr;
    }
    if (!s_current)
        s_current = new Toast(owner);
    s_current->present(text, centred, itime);
}

void Toast::present(const QString& text, bool centred, int itime) {
    m_fade->stop();
    setWindowOpacity(1.0);
    m_label->setText(text);
    // One line up to the widest a notice may be; only a longer text wraps, between words where it has spaces.
    ensurePolished(); // the style sheet's font and padding count
    m_label->setMinimumWidth(0);
    m_label->setMaximumWidth(QWIDGETSIZE_MAX);
    m_label->setWordWrap(false);
    const int oneLine = m_label->sizeHint().width();
    m_label->setWordWrap(oneLine > kMaxWidth);
    m_label->setFixedWidth(std::min(oneLine, kMaxWidth));
    adjustSize();

    QRect area;
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    else if (QScreen* screen = QApplication::primaryScreen())
        area = screen->availableGeometry();
    QPoint at = area.center() - rect().center();
    if (!centred) // low in the area, out of the way of what the user is looking at
        at.setY(area.bottom() - height() - area.height() / 8);
    move(clearOfDialogs(at, size()));
    show();
    raise();
    m_hold.start(DisplayMs(text, itime));
}

void Toast::fadeOut() {
    m_fade->setStartValue(windowOpacity());
    m_fade->start();
}
