#include "guidebubble.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

QPointer<GuideBubble> GuideBubble::s_current;

namespace {
constexpr int kArrow = 10;   // height of the arrow
constexpr int kPadding = 10; // around the text
constexpr int kMaxTextWidth = 260;
} // namespace

GuideBubble::GuideBubble(QWidget* target, const QString& text)
    : QWidget(target->window(), Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_target(target),
      m_text(text) {
    setObjectName(QStringLiteral("msgdlgGuide"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, kMaxTextWidth, 1000), Qt::TextWordWrap, text);
    resize(textRect.width() + 2 * kPadding, textRect.height() + 2 * kPadding + kArrow);

    // Every ancestor's move (a scroll area's content, the window) moves the control on screen.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    connect(target, &QObject::destroyed, this, &QWidget::close);
}

GuideBubble* GuideBubble::Current() {
    return s_current;
}

void GuideBubble::Show(QWidget* target, const QString& text) {
    Close();
    s_current = new GuideBubble(target, text);
    s_current->follow();
}

void GuideBubble::Close() {
    if (s_current) {
        for (const QPointer<QWidget>& w : std::as_const(s_current->m_watched)) {
            if (w)
                w->removeEventFilter(s_current);
        }
        s_current->close();
        s_current = nullptr;
    }
}

bool GuideBubble::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GuideBubble::follow() {
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    // Below the control, the arrow at a third of its width.
    const QPoint tip = m_target->mapToGlobal(QPoint(std::min(m_target->width() / 3, 40), m_target->height()));
    move(tip - QPoint(kPadding + kArrow, 0));
    if (!isVisible()) {
        show();
        raise();
    }
}

void GuideBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, kArrow + 0.5, width() - 1.0, height() - kArrow - 1.0);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath arrow;
    arrow.moveTo(kPadding, kArrow + 1);
    arrow.lineTo(kPadding + kArrow, 0.5);
    arrow.lineTo(kPadding + 2 * kArrow, kArrow + 1);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QColor(0xC8, 0xA2, 0x3C));
    p.setBrush(QColor(0xFF, 0xF7, 0xD6));
    p.drawPath(path);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(QRect(kPadding, kArrow + kPadding, width() - 2 * kPadding, height() - kArrow - 2 * kPadding),
               Qt::TextWordWrap, m_text);
}
