/*
 * Reads numbers from service answers.
 */
#include "wirenumbers.h"

#include <QLocale>

double WireDecimal(const QString& text) {
    QLocale wire = QLocale::c();
    wire.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = wire.toDouble(text, &ok);
    // This runs only after the C locale has refused the text.
    if (!ok)
        value = QLocale().toDouble(text, &ok);
    return ok ? value : 0;
}

int WireInteger(const QString& text, int fallback) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}
