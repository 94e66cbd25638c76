#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The red of a warning or of a "copied" mark, readable (at least 4.5:1) on the palette's background colour in
// use: a dark red on a light background, a light red on a dark one.
QColor AlertColour(const QPalette& palette, QPalette::ColorRole background = QPalette::Window);

// Makes a label read as a link: the palette's link colour (light and dark themes alike) and underlined while
// enabled, the palette's disabled text colour when not.
void StyleAsLink(QWidget* w);

// Enables or disables a label styled as a link, and restyles it to match.
void SetLinkEnabled(QWidget* w, bool enabled);
