// The readers of the answers that carry texts for the user: a code poll and the "message" form of a number
// request, over any bytes. An SMS text never keeps a line break; a text taken after a bar is a tail of the answer.
#include "taskanswers.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString sms;
    if (ReadPollAnswer(answer, sms) && (sms.contains(u'\r') || sms.contains(u'\n')))
        std::abort();
    QString message;
    if (ReadMessageAnswer(answer, message) && answer.contains(u'|') && !answer.endsWith(message))
        std::abort();
    return 0;
}
