/*
 * Focus marks and check box edges are painted over whatever style the application had. Each
 * override lets the base style draw first, then paints on top with the same painter. Colours come
 * from the palette: the highlight for focus, and IndicatorEdge against the tab page for
 * indicators. Install wraps a fresh copy of the current style, and FocusWithMark marks the window
 * so the outline also shows after focus is set in code.
 */
#include "focusstyle.h"

#include "palettecolours.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace {

// Both flags are needed: a mouse click gives focus without State_KeyboardFocusChange, so it draws
// no outline.
bool keyboardFocus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

void outline(QPainter* painter, const QStyleOption* option, const QRect& rect, int width) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(option->palette.color(QPalette::Highlight), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // With width 2 the inset is 1. The pen straddles the path, so this keeps the line inside rect;
    // the extra 1 allows for an aliased outline reaching one pixel past the right and bottom.
    const int inset = width / 2;
    painter->drawRect(rect.adjusted(inset, inset, -inset - 1, -inset - 1));
    painter->restore();
}

} // namespace

void TFocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    // The base draws first, so the outline lands on top of its look.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (!keyboardFocus(option))
        return;
    if (element == CE_PushButton)
        outline(painter, option, option->rect.adjusted(3, 3, -3, -3), 1); // inside the button's own ring
    else if (element == CE_ShapedFrame && qobject_cast<const QAbstractScrollArea*>(widget))
        outline(painter, option, option->rect, 2); // over the frame: the view inside covers the rest
}

void TFocusStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    const bool round = element == PE_IndicatorRadioButton;
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorItemViewItemCheck && !round)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, round);
    painter->setPen(IndicatorEdge(option->palette, TabPageColour(baseStyle(), option->palette)));
    painter->setBrush(Qt::NoBrush);
    // The half-pixel inset with antialiasing keeps the circle's edge inside the indicator; the
    // aliased square needs the whole pixel instead.
    if (round)
        painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    else
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void TFocusStyle::Install() {
    // Without this check, a second call would wrap one proxy in another.
    if (qobject_cast<TFocusStyle*>(QApplication::style()))
        return;
    // This is a new base of the same name, which the proxy owns.
    QApplication::setStyle(new TFocusStyle(QStyleFactory::create(QApplication::style()->name())));
}

void FocusWithMark(QWidget* w) {
    if (!w)
        return;
    // The window attribute makes keyboardFocus see State_KeyboardFocusChange, as if a key had
    // moved the focus.
    w->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    w->setFocus(Qt::OtherFocusReason);
    // Repaints even when w already had the focus and no focus event follows.
    w->update();
}
