/*
 * Converts amounts in cents to and from decimal text; ParseMoney gives -1 for anything that is not
 * a non-negative amount with at most two decimal places.
 */
#include "money.h"

#include <QRegularExpression>

QString MoneyText(qint64 cents) {
    // The magnitude is formatted and the sign prefixed, so -5 gives "-0.05".
    const qint64 whole = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QChar(u'0'));
}

QString PriceText(qint64 cents) {
    QString text = MoneyText(cents);
    // MoneyText always has two decimals, so chopping zeros stops at the point: "20.00" becomes
    // "20." and then "20".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

qint64 ParseMoney(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,9})(?:\\.(\\d{1,2}))?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return -1;
    // Pads the fraction on the right, so "0.5" gives 50 cents, not 5; nine whole digits keep the
    // result far inside qint64.
    const QString fraction = m.captured(2).leftJustified(2, u'0');
    return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}
