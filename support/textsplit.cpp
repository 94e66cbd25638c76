/*
 * Splits service answers into fields or lines by walking the text once with an index.
 * DelimitedSplit's lambda shares that index with the loop, so each skip moves the same position
 * the field readers use.
 */
#include "textsplit.h"

namespace {

// NUL (code 0) is not a separator, so it stays inside a field.
bool isSeparatorSpace(QChar c) {
    return c.unicode() >= 1 && c.unicode() <= 32;
}

} // namespace

QStringList DelimitedSplit(const QString& text, QChar delimiter) {
    QStringList fields;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < n && isSeparatorSpace(text[i]))
            ++i;
    };
    skipSpaces();
    while (i < n) {
        QString field;
        // An unclosed quote runs the field to the end of the text.
        if (text[i] == u'"') {
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        ++i; // a doubled quote stands for one
                    } else {
                        ++i; // the closing quote
                        break;
                    }
                }
                field += text[i];
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isSeparatorSpace(text[i]) && text[i] != delimiter)
                ++i;
            field = text.mid(start, i - start);
        }
        fields.append(field);
        skipSpaces();
        if (i < n && text[i] == delimiter) {
            // For example, "a," gives "a" and an empty field. Two delimiters in a row, as in
            // "a,,b", also give an empty field between them.
            if (i == n - 1)
                fields.append(QString());
            ++i;
            skipSpaces();
        }
    }
    return fields;
}

QStringList LineSplit(const QString& text) {
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break, but "\n\n" gives two empty lines.
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

// Line breaks already in the text split it too.
QStringList SeparatorSplit(QString text, QChar separator) {
    return LineSplit(text.replace(separator, u'\n'));
}
