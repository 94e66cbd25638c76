/*
 * Paints the label's text shortened in the middle to fit the width it gets, with the whole text as
 * tool tip.
 */
#include "elidedlabel.h"

#include <QPainter>
#include <QStyle>

TElidedLabel::TElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setToolTip(text);
}

QSize TElidedLabel::minimumSizeHint() const {
    // Zero width lets a layout squeeze the label to any width; the height stays that of one line
    // of text.
    return QSize(0, QLabel::minimumSizeHint().height());
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect room = contentsRect();
    // Worked out at every paint, so a resize shortens the text again.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, room.width());
    style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
