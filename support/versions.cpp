/*
 * Checks and orders dotted release versions.
 */
#include "versions.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

bool IsVersion(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    return pattern.match(text).hasMatch();
}

int CompareVersions(const QString& a, const QString& b) {
    const QStringList left = a.split(u'.');
    const QStringList right = b.split(u'.');
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // For example, "1.2" equals "1.2.0", and a part that is not a number reads as 0.
        const qint64 l = i < left.size() ? left[i].toLongLong() : 0;
        const qint64 r = i < right.size() ? right[i].toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}
