#pragma once

#include <QString>

// Numbers in the service's answers. The service writes a decimal point and no grouping, whatever the user's
// locale; read that way first, a German "3.000" stays 3 and does not become 3000.

// The decimal as the service writes it, else as the user's locale writes it; 0 when neither reads it.
double WireDecimal(const QString& text);
// The decimal integer; fallback when the text is not one.
int WireInteger(const QString& text, int fallback = 0);
