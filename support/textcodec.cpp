#include "textcodec.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

constexpr char kAnsi[] = "GB18030";

// QString holds UTF-16 in host order; the conversions below name it UTF-16LE.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);

// Converts between two iconv charsets; an invalid input sequence is replaced by `replacement` (in the target
// charset) and skipped one byte at a time. False when iconv does not know a charset.
bool convert(const QByteArray& in, const char* from, const char* to, const QByteArray& replacement, int unit,
             QByteArray& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    out.clear();
    out.reserve(in.size() * 2 + 8);
    char buffer[4096];
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    bool flushing = false;
    for (;;) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r =
            flushing ? iconv(cd, nullptr, nullptr, &dst, &dstLeft) : iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, dst - buffer);
        if (r != static_cast<size_t>(-1)) {
            if (flushing)
                break;
            flushing = true; // shift states and the like
            continue;
        }
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for an incomplete sequence at the end: replace one input unit and go on.
        out.append(replacement);
        const size_t skip = std::min<size_t>(unit, srcLeft);
        src += skip;
        srcLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return true;
}

QString fromUtf16Le(const QByteArray& bytes) {
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

// GB18030 keeps ASCII as it is; text that is all ASCII needs no converter (opening one loads a module).
bool isAscii(const QByteArray& bytes) {
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QByteArray ToAnsi(const QString& text) {
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    const QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray out;
    convert(utf16, "UTF-16LE", kAnsi, QByteArrayLiteral("?"), 2, out);
    return out;
}

QString FromAnsi(const QByteArray& bytes) {
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    return DecodeText(bytes, kAnsi);
}

QString DecodeText(const QByteArray& bytes, const QByteArray& charset) {
    static const QByteArray replacement("\xFD\xFF", 2); // U+FFFD in UTF-16LE
    const QByteArray from = charset.trimmed().isEmpty() ? QByteArrayLiteral("UTF-8") : charset.trimmed();
    // Nearly every answer is UTF-8 without a fault: it needs no converter, whose opening costs more than a poll's
    // own decoding. Anything that does not decode cleanly goes to iconv, which replaces byte by byte.
    if (from.compare("UTF-8", Qt::CaseInsensitive) == 0 || from.compare("UTF8", Qt::CaseInsensitive) == 0) {
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        QString text = utf8(bytes);
        if (!utf8.hasError())
            return text;
    }
    QByteArray utf16;
    if (!convert(bytes, from.constData(), "UTF-16LE", replacement, 1, utf16))
        convert(bytes, "UTF-8", "UTF-16LE", replacement, 1, utf16);
    return fromUtf16Le(utf16);
}

QByteArray CharsetOf(const QByteArray& contentType) {
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto match = re.match(QString::fromLatin1(contentType));
    return match.hasMatch() ? match.captured(1).toLatin1() : QByteArray();
}
