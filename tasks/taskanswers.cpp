#include "taskanswers.h"

#include "textsplit.h"

#include <QStringList>

namespace {

// The text after the first "|"; when the fields were made by blanks alone, what the fields from the second on
// say (the form of the answer is kept, only its words are joined back as they were sent).
QString textAfterFirstBar(const QString& text, const QStringList& fields, qsizetype lastField) {
    const qsizetype bar = text.indexOf(u'|');
    if (bar >= 0)
        return text.mid(bar + 1);
    return fields.mid(1, lastField).join(QString());
}

QString cutToKept(const QString& text) {
    if (text.size() <= kSmsKeptChars)
        return text;
    qsizetype keep = kSmsKeptChars;
    if (text[keep - 1].isHighSurrogate())
        --keep; // never half a character
    return text.left(keep) + QChar(0x2026);
}

} // namespace

bool ReadPollAnswer(const QString& sRtn, QString& sms) {
    QString text = sRtn;
    text.remove(u'\r');
    text.remove(u'\n');
    const QStringList fields = DelimitedSplit(text, u'|');
    if (fields.size() < 2)
        return false;
    sms = cutToKept(textAfterFirstBar(text, fields, -1));
    return true;
}

bool ReadMessageAnswer(const QString& sRtn, QString& message) {
    const QStringList fields = DelimitedSplit(sRtn, u'|');
    if (fields.size() < 2 || fields[0] != QLatin1String("message"))
        return false;
    message = textAfterFirstBar(sRtn, fields, 1);
    return true;
}
