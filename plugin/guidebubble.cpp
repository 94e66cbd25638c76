#include "guidebubble.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>

#include <algorithm>

QPointer<GuideBubble> GuideBubble::s_current;

namespace {
constexpr int kArrow = 10;   // height of the arrow
constexpr int kPadding = 10; // around the text
constexpr int kMaxTextWidth = 260;
} // namespace

GuideBubble::GuideBubble(QWidget* target, const QString& text)
    : QWidget(target->window()), m_target(target), m_text(text) {
    setObjectName(QStringLiteral("msgdlgGuide"));
    setAccessibleName(text);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("点击或按 Esc 关闭"));
    // The keyboard closes it too: the bubble never has the focus, its window has.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (s_current == this)
            Close();
    });

    const QRect textRect = fontMetrics().boundingRect(QRect(0, 0, kMaxTextWidth, 1000), Qt::TextWordWrap, text);
    resize(textRect.width() + 2 * kPadding, textRect.height() + 2 * kPadding + kArrow);

    // Every ancestor's move (a scroll area's content, the window) moves the control; the window's activation
    // decides whether the bubble is shown at all.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
    }
    connect(target, &QObject::destroyed, this, &QWidget::close);
    // Controls beside it come and go (a code arrives under the number it points at) without moving anything it
    // watches: it looks again now and then while it shows.
    recheck.setInterval(300);
    connect(&recheck, &QTimer::timeout, this, &GuideBubble::follow);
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
    case QEvent::ActivationChange:
        follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void GuideBubble::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && s_current == this)
        Close();
}

int GuideBubble::covered(const QRect& place) const {
    QWidget* window = parentWidget();
    QWidget* neighbourhood = m_target->parentWidget();
    int cost = 0;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w == this || w == m_target || !(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() ||
            w->isAncestorOf(m_target) || isAncestorOf(w))
            continue;
        const QRect overlap = place & QRect(w->mapTo(window, QPoint(0, 0)), w->size());
        if (overlap.isEmpty())
            continue;
        // What sits beside the control is what the user works with next (the code under the number).
        const int weight = neighbourhood && neighbourhood->isAncestorOf(w) ? 10 : 1;
        cost += weight * overlap.width() * overlap.height();
    }
    return cost;
}

void GuideBubble::follow() {
    QWidget* window = parentWidget();
    if (!m_target || !m_target->isVisible() || !window->isActiveWindow() || m_target->visibleRegion().isEmpty()) {
        hide();
        recheck.stop();
        return;
    }
    // Below the control, the arrow at a third of its width (at most 40 pixels in), or above it: where it covers
    // less of the controls a user works with, below when both are clear; always inside the window. Shown, it moves
    // only to a place that covers nothing: a bubble that jumps from one cover to another is lost sight of.
    const int arrowX = std::min(m_target->width() / 3, 40);
    const QPoint bottom = m_target->mapTo(window, QPoint(arrowX, m_target->height()));
    const QPoint top = m_target->mapTo(window, QPoint(arrowX, 0));
    const int x = std::clamp(bottom.x() - kPadding - kArrow, 0, std::max(0, window->width() - width()));
    const QRect below(QPoint(x, bottom.y()), size());
    const QRect over(QPoint(x, top.y() - height()), size());
    const bool roomBelow = below.bottom() < window->height();
    const bool roomAbove = over.top() >= 0;
    const int coverBelow = roomBelow ? covered(below) : 0;
    const int coverAbove = roomAbove ? covered(over) : 0;
    const bool stays = isVisible() && (m_above ? roomAbove : roomBelow) && coverBelow > 0 && coverAbove > 0;
    const bool above = stays ? m_above : roomAbove && (!roomBelow || coverAbove < coverBelow);
    move(above ? over.topLeft() : below.topLeft());
    if (above != m_above || bottom.x() - x != m_tipX) {
        m_above = above;
        m_tipX = bottom.x() - x;
        update();
    }
    if (!isVisible())
        show();
    raise();
    if (!recheck.isActive())
        recheck.start();
}

void GuideBubble::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The arrow's tip is where the control is; the body lies on the other side.
    const QRectF body(0.5, (m_above ? 0 : kArrow) + 0.5, width() - 1.0, height() - kArrow - 1.0);
    const qreal baseY = m_above ? height() - kArrow - 1.0 : kArrow + 1.0;
    const qreal tipY = m_above ? height() - 0.5 : 0.5;
    const qreal left = std::clamp<qreal>(m_tipX - kArrow, 4.0, width() - 2.0 * kArrow - 4.0);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath arrow;
    arrow.moveTo(left, baseY);
    arrow.lineTo(left + kArrow, tipY);
    arrow.lineTo(left + 2 * kArrow, baseY);
    arrow.closeSubpath();
    path = path.united(arrow);
    p.setPen(QColor(0xC8, 0xA2, 0x3C));
    p.setBrush(QColor(0xFF, 0xF7, 0xD6));
    p.drawPath(path);
    p.setPen(QColor(0x33, 0x33, 0x33));
    p.drawText(
        QRect(kPadding, (m_above ? 0 : kArrow) + kPadding, width() - 2 * kPadding, height() - kArrow - 2 * kPadding),
        Qt::TextWordWrap, m_text);
}
