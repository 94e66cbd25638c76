/*
 * Reads and checks values of one request's query. text decodes the first value given under a name,
 * and integer, phone and digitList build on it, each giving nothing when the value does not pass
 * its check.
 */
#include "wireparams.h"

#include "textcodec.h"

#include <QStringDecoder>

namespace {

// Empty text is not a number. Only ASCII 0 to 9 pass, so full-width digits are refused.
bool allDigits(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// UTF-8 as the client's encoding step writes it; bytes that are no UTF-8 are read as GB18030, the code page
// of the client's own machines, so a value sent without that step still arrives whole.
QString decodeValue(const std::string& bytes) {
    // hasError is read after the whole value has been decoded, so a single bad byte sends the
    // entire value to the fallback.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!utf8.hasError())
        return text;
    return FromAnsi(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace

bool IsPhoneNumber(const QString& text) {
    return text.size() >= 3 && text.size() <= 20 && allDigits(text);
}

WireParams::WireParams(const std::multimap<std::string, std::string>& params) : params_(params) {}

bool WireParams::has(const char* name) const {
    return params_.find(name) != params_.end();
}

QString WireParams::text(const char* name) const {
    // lower_bound finds the first entry of a repeated name, since a multimap keeps equal keys in
    // insertion order.
    const auto found = params_.lower_bound(name);
    if (found == params_.end() || found->first != name)
        return QString();
    return decodeValue(found->second);
}

std::optional<qint64> WireParams::integer(const char* name, qint64 min, qint64 max) const {
    const QString value = text(name);
    // At most 12 digits keeps toLongLong within qint64 before the range check; leading zeros pass,
    // so "0005" reads as 5.
    if (!allDigits(value) || value.size() > 12)
        return std::nullopt;
    const qint64 n = value.toLongLong();
    if (n < min || n > max)
        return std::nullopt;
    return n;
}

std::optional<QString> WireParams::phone(const char* name, bool allowEmpty) const {
    // A missing name fails even with allowEmpty; only a present, empty value is accepted as empty.
    if (!has(name))
        return std::nullopt;
    const QString value = text(name);
    if (value.isEmpty() && allowEmpty)
        return value;
    if (!IsPhoneNumber(value))
        return std::nullopt;
    return value;
}

std::optional<QStringList> WireParams::digitList(const char* name, int most) const {
    // SkipEmptyParts makes "1,,2," two items, and a value of commas only gives none and therefore
    // fails.
    const QStringList items = text(name).split(u',', Qt::SkipEmptyParts);
    if (items.isEmpty() || items.size() > most)
        return std::nullopt;
    for (const QString& item : items) {
        if (!allDigits(item) || item.size() > 20)
            return std::nullopt;
    }
    return items;
}
