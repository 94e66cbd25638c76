#pragma once

#include <QColor>
#include <QPalette>

class QStyle;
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

// colour moved towards white on dark backgrounds (towards black on light ones) until it reads at least ratio
// against both: the same hue where the palette's own is too faint.
QColor ReadableOn(const QColor& colour, const QColor& back, const QColor& otherBack, double ratio);

// The palette with what a theme may leave unreadable made readable: links at least 4.5:1 on windows and lists
// (a theme's link colour is often the light one's on a dark window), disabled texts at least 4.5:1 (a disabled
// control still carries its state, "已获取" say), both also on page when valid (TabPageColour). What already reads
// is kept.
QPalette ReadablePalette(const QPalette& palette, const QColor& page = QColor());

// Whether a and b agree on every colour ReadablePalette may change.
bool SameReadableColours(const QPalette& a, const QPalette& b);

// The colour style fills a tab page with in palette: Fusion lightens the button colour for it, which on a dark
// theme comes close to what reads on the window. Texts and check boxes stand on it as much as on windows and lists.
QColor TabPageColour(const QStyle* style, const QPalette& palette);

// The edge of a check box, at least 3:1 against windows and lists, and against page (when valid: the colour a style
// fills tab pages with): styles draw it nearly in the window's colour.
QColor IndicatorEdge(const QPalette& palette, const QColor& page = QColor());

// Keeps the application's palette readable (ReadablePalette), now and whenever it changes. Installed once.
void InstallReadableColours();

// A dark palette as a dark desktop theme gives one: light text on dark windows and lists, a light link colour.
// The tests and the tour draw the program in it.
QPalette DarkPalette();
