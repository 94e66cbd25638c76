#pragma once

#include <QColor>
#include <QPalette>
#include <QStringList>

class QWidget;

// A dark palette as a dark desktop theme gives one: light text on dark windows and lists, a light link colour.
QPalette DarkPalette();

// WCAG contrast ratio of two colours, from 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Every label and edit under root that shows text and reads below 4.5:1 against what is behind it (the first
// ancestor that fills its background, else the window's colour), as "name: ratio".
QStringList HardToRead(const QWidget* root);
