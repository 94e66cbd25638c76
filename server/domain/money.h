#pragma once

#include <QString>

// Amounts are kept in cents (fen).

// Two places, as balances are shown: 10050 gives "100.50", 800 gives "8.00".
QString MoneyText(qint64 cents);
// The shortest form, as prices are listed: 50 gives "0.5", 200 gives "2", 125 gives "1.25".
QString PriceText(qint64 cents);
// A decimal text with at most two places ("12", "0.5", "3.25") in cents; -1 when it is not one.
qint64 ParseMoney(const QString& text);
