// The readers of the answers that carry texts for the user: a code poll and the "message" form of a number
// request, over any bytes (run with -max_len=1048576: an answer of a megabyte must not stall the window). An SMS
// text never keeps a line break and is cut to what a frame keeps; a text taken after a bar is a tail of the answer;
// the code found in the SMS is taken from it.
#include "serviceanswers.h"
#include "structutil.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString sms;
    if (ReadPollAnswer(answer, sms)) {
        if (sms.contains(u'\r') || sms.contains(u'\n') || sms.size() > kSmsKeptChars + 1)
            std::abort();
        static TSysInfo sys = [] {
            TSysInfo s;
            s.SetGetKey(QStringLiteral("验证码,code,"));
            return s;
        }();
        const QString code = sys.GetCodeBySms(sms);
        if (!code.isEmpty() && !sms.contains(code))
            std::abort();
    }
    QString message;
    if (ReadMessageAnswer(answer, message) && answer.contains(u'|') && !answer.endsWith(message))
        std::abort();
    return 0;
}
