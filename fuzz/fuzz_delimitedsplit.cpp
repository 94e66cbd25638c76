// Service answers go through the loose splitter with each of its delimiters.
#include "textsplit.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (QChar d : {u'|', u';', u','}) {
        const QStringList fields = DelimitedSplit(text, d);
        for (const QString& f : fields) {
            if (f.size() > text.size())
                __builtin_trap();
        }
    }
    return 0;
}
