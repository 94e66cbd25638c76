#include "palettecolours.h"

#include <QWidget>

QColor AlertColour(const QPalette& palette, QPalette::ColorRole background) {
    return palette.color(background).lightnessF() > 0.5 ? QColor(0xb0, 0x00, 0x00) : QColor(0xff, 0x8a, 0x80);
}

void StyleAsLink(QWidget* w) {
    // The link colour has no disabled shade of its own in most palettes: a disabled link would look enabled.
    w->setForegroundRole(w->isEnabled() ? QPalette::Link : QPalette::WindowText);
    QFont font = w->font();
    font.setUnderline(w->isEnabled());
    w->setFont(font);
}

void SetLinkEnabled(QWidget* w, bool enabled) {
    w->setEnabled(enabled);
    StyleAsLink(w);
}
