#pragma once

#include <QColor>
#include <QPalette>

class QWidget;

// The red of a warning or of a "copied" mark, readable (at least 4.5:1) on the palette's background colour in
// use: a dark red on a light background, a light red on a dark one.
QColor AlertColour(const QPalette& palette, QPalette::ColorRole background = QPalette::Window);

// Draws w's text (its role) in the alert colour for its background role, and again whenever the palette
// changes: a theme switched from light to dark turns a dark red into a light one.
void SetAlertColour(QWidget* w, QPalette::ColorRole role = QPalette::WindowText,
                    QPalette::ColorRole background = QPalette::Window);

// Makes a label read as a link: the palette's link colour (light and dark themes alike) and underlined while
// enabled, the palette's disabled text colour when not.
void StyleAsLink(QWidget* w);

// Enables or disables a label styled as a link, and restyles it to match.
void SetLinkEnabled(QWidget* w, bool enabled);

// A dark palette as a dark desktop theme gives one: light text on dark windows and lists, a light link colour.
// The tests and the tour draw the program in it.
QPalette DarkPalette();
