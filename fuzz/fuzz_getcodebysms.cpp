// Code extraction over any keyword text and SMS text: input is one byte of code type, the keyword text up to
// the first NUL, then the SMS text (both UTF-8). A code found is a run of code characters taken from the SMS.
#include "structutil.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    TSysInfo sys;
    sys.CodeType = static_cast<qint8>(data[0]);
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype nul = rest.indexOf('\0');
    sys.SetGetKey(QString::fromUtf8(nul < 0 ? rest : rest.left(nul)));
    const QString sms = nul < 0 ? QString() : QString::fromUtf8(rest.mid(nul + 1));
    const QString code = sys.GetCodeBySms(sms);
    if (!code.isEmpty() && !sms.contains(code))
        std::abort();
    for (const QChar c : code) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        if (!digit && !(sys.CodeType != 0 && letter))
            std::abort();
    }
    return 0;
}
