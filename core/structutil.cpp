/*
 * Finds a verification code in SMS text by searching for the user's keywords. SetGetKey treats
 * full-width commas as ASCII commas and splits the keyword text into SLKey. FindCode tries each
 * keyword in turn. For each one it takes the nearest run of code characters after the keyword
 * (ScanAfter) and before it (ScanBefore), then picks one run by its length and its distance from
 * the keyword. ShownCode can widen a digits-only result to the surrounding run of Latin letters
 * and digits. CodeType decides whether letters count as code characters.
 */
#include "structutil.h"

#include "textsplit.h"

TSysInfo* SysInfo = nullptr;

namespace {

bool wellSized(const QString& code) {
    return code.size() >= 4 && code.size() <= 8;
}

} // namespace

void TSysInfo::SetGetKey(const QString& value) {
    QString keys = value;
    // U+FF0C is the full-width comma. Turning it into an ASCII comma lets one DelimitedSplit
    // separate keywords typed with either kind of comma.
    keys.replace(QChar(0xFF0C), u',');
    SLKey = DelimitedSplit(keys, u',');
    FGetKey = value; // kept as typed, full-width commas included, for the settings file
}

bool TSysInfo::IsCodeChar(QChar c) const {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return true;
    return CodeType != 0 && ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'));
}

void TSysInfo::ScanAfter(const QString& text, int& count, QString& code) const {
    count = 0;
    code.clear();
    for (const QChar c : text) {
        if (IsCodeChar(c))
            code += c;
        else if (code.isEmpty())
            ++count;
        else
            break;
    }
}

void TSysInfo::ScanBefore(const QString& text, int& count, QString& code) const {
    count = 0;
    code.clear();
    qsizetype i = text.size() - 1;
    // Skips backwards over non-code characters, then over the run itself. Example with CodeType 0:
    // for the text "1234 is your ", the nine characters " is your " are skipped (count 9), and the
    // run found is "1234".
    for (; i >= 0 && !IsCodeChar(text[i]); --i)
        ++count;
    const qsizetype end = i + 1;
    while (i >= 0 && IsCodeChar(text[i]))
        --i;
    // i now sits just before the run, or at -1, so mid(i + 1, end - i - 1) is exactly the run.
    // With no run at all, end is i + 1 and the result is empty.
    code = text.mid(i + 1, end - i - 1);
}

QString TSysInfo::GetCodeBySms(const QString& str) const {
    qsizetype at = 0;
    return FindCode(str, at);
}

QString TSysInfo::FindCode(const QString& str, qsizetype& pos) const {
    pos = -1;
    if (str.isEmpty())
        return QString();
    qsizetype offset = 0;
    if (str.contains(QStringLiteral("[发送号码"))) {
        // The sender's number in front would otherwise be taken for a code.
        const qsizetype close = str.indexOf(u']');
        if (close >= 0)
            offset = close + 1;
    }
    const QString sms = str.mid(offset);
    // SLKey order decides. The first keyword with any candidate returns, even if a later keyword
    // would give a better one.
    for (const QString& key : SLKey) {
        if (key.isEmpty())
            continue;
        const qsizetype at = sms.indexOf(key);
        if (at < 0)
            continue;
        int after = 0;
        int before = 0;
        QString a;
        QString b;
        ScanAfter(sms.mid(at + key.size()), after, a);
        ScanBefore(sms.left(at), before, b);
        if (a.isEmpty() && b.isEmpty())
            continue;
        // Both positions are in str, not in sms. Example: offset 0, keyword at 3 with size 3, and
        // after 1 give atA = 7.
        const qsizetype atA = offset + at + key.size() + after;
        const qsizetype atB = offset + at - before - b.size();
        // A well-sized run wins, the nearer one when both are; else whichever there is, after first.
        bool takeA = !a.isEmpty();
        // Example: a = "12" and b = "123456" take b, because only b has 4 to 8 characters. When
        // both are well-sized, b wins only when it is strictly nearer, so a tie takes a.
        if (wellSized(b) && (!wellSized(a) || before < after))
            takeA = false;
        else if (wellSized(a))
            takeA = true;
        pos = takeA ? atA : atB;
        return takeA ? a : b;
    }
    return QString();
}

QString TSysInfo::ShownCode(const QString& sms, bool* widened) const {
    if (widened)
        *widened = false;
    qsizetype begin = 0;
    const QString code = FindCode(sms, begin);
    // When letters already count as code characters, a found run cannot sit inside a longer
    // Latin-or-digit run. Nothing is widened then.
    if (code.isEmpty() || CodeType != 0)
        return code;
    // Digits only finds "2" in "AZ2R82": a piece of a code is no code, the whole run is.
    const auto latinOrDigit = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
    };
    qsizetype end = begin + code.size();
    // Widening walks both ways over letters and digits, whatever CodeType is. Example: a "2" found
    // at index 2 of "AZ2R82" grows to begin 0 and end 6.
    while (begin > 0 && latinOrDigit(sms[begin - 1]))
        --begin;
    while (end < sms.size() && latinOrDigit(sms[end]))
        ++end;
    if (end - begin == code.size())
        return code;
    if (widened)
        *widened = true;
    return sms.mid(begin, end - begin);
}
