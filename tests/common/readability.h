#pragma once

#include "palettecolours.h" // DarkPalette

#include <QColor>
#include <QPalette>
#include <QStringList>

class QWidget;

// WCAG contrast ratio of two colours, from 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Every label (enabled) and edit under root that shows text and reads below 4.5:1 against what is behind it (the first
// ancestor that fills its background, else the window's colour), as "name: ratio".
QStringList HardToRead(const QWidget* root);
