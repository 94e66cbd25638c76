/*
 * Holds the keyword settings and pulls a verification code out of an SMS. SetGetKey turns the
 * typed keywords into SLKey. GetCodeBySms tries the keywords in order and, at the first hit of
 * each, scans for a run of code characters after it and before it. IsCodeChar decides what counts
 * as a code character: digits only, or digits and Latin letters, depending on CodeType.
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

// count is the number of non-code characters skipped before the run. For example, ": 1234。" gives
// count 2 and code "1234", and the scan stops at "。".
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

// Works from the end backwards. For example, with digits only, "5678 is " skips " ", "s", "i" and
// " " (count 4), then takes the code "5678".
void TSysInfo::ScanBefore(const QString& text, int& count, QString& code) const {
    count = 0;
    code.clear();
    qsizetype i = text.size() - 1;
    for (; i >= 0 && !IsCodeChar(text[i]); --i)
        ++count;
    const qsizetype end = i + 1;
    while (i >= 0 && IsCodeChar(text[i]))
        --i;
    code = text.mid(i + 1, end - i - 1);
}

QString TSysInfo::GetCodeBySms(const QString& str) const {
    if (str.isEmpty())
        return QString();
    QString sms = str;
    if (sms.contains(QStringLiteral("[发送号码"))) {
        // The sender's number in front would otherwise be taken for a code.
        const qsizetype close = sms.indexOf(u']');
        if (close >= 0)
            sms = sms.mid(close + 1);
    }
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
        QString result;
        // A run of 4 to 8 characters beats one outside that range. When both runs qualify, the
        // nearer one wins and a tie goes to the run after the keyword. When neither qualifies, the
        // run after the keyword wins unless it is empty.
        if (wellSized(a))
            result = a;
        if (wellSized(b) && (result.isEmpty() || before < after))
            result = b;
        if (result.isEmpty())
            result = a.isEmpty() ? b : a;
        return result;
    }
    return QString();
}
