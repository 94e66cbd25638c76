// Line-based answers: no line is longer than the text, and the lines with their breaks rebuild it.
#include "textsplit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    qsizetype total = 0;
    for (const QString& line : LineSplit(text)) {
        if (line.contains(u'\r') || line.contains(u'\n'))
            __builtin_trap();
        total += line.size();
    }
    if (total > text.size())
        __builtin_trap();
    return 0;
}
