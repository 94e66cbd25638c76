#pragma once

#include <QString>

// Release versions: digits joined by points, at most four parts ("1.184", "1.184.0.2").
bool IsVersion(const QString& text);
// Compares dotted versions part by part as numbers; missing parts count as 0. Negative, 0 or positive.
int CompareVersions(const QString& a, const QString& b);
