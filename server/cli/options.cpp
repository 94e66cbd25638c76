/*
 * Parses the options that follow a command word into a map from option name to the values given,
 * then serves typed reads of that map; every malformed input ends in a UsageError carrying a
 * one-line message. The constructor walks the arguments once, matching each against the
 * definitions and consuming the next argument as the value where one is needed. flag, value,
 * values and required only read the map afterwards, and the free functions check the text of a
 * single value.
 */
#include "options.h"

#include <QRegularExpression>

namespace {

[[noreturn]] void usage(const QString& message) {
    throw UsageError(message.toStdString());
}

} // namespace

Options::Options(const std::vector<OptionDef>& defs, const QStringList& args) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const OptionDef* def = nullptr;
        for (const OptionDef& d : defs) {
            // Matching is exact on the whole word, so "--name=value" or an abbreviation counts as
            // unknown; if two definitions share a name, the last one wins.
            if (arg == QStringLiteral("--") + QString::fromLatin1(d.name))
                def = &d;
        }
        if (!def)
            usage(arg.startsWith(u'-') ? QStringLiteral("unknown option %1").arg(arg)
                                       : QStringLiteral("unexpected argument %1").arg(arg));
        // The map entry is created before the repeat check, so a first occurrence sees an empty
        // list and passes.
        QStringList& values = given_[QString::fromLatin1(def->name)];
        if (!values.isEmpty() && !def->repeatable)
            usage(QStringLiteral("%1 given twice").arg(arg));
        if (!def->takesValue) {
            // A flag stores one empty value so that flag() finds the key; value() on a flag
            // therefore returns an empty string, and required() rejects it as empty.
            values.append(QString());
            continue;
        }
        if (i + 1 >= args.size())
            usage(QStringLiteral("%1 needs a value").arg(arg));
        // The next argument is taken as the value even when it starts with "--", so "--out
        // --force" gives --out the value "--force".
        values.append(args[++i]);
    }
}

bool Options::flag(const char* name) const {
    return given_.count(QString::fromLatin1(name)) > 0;
}

std::optional<QString> Options::value(const char* name) const {
    const auto found = given_.find(QString::fromLatin1(name));
    if (found == given_.end())
        return std::nullopt;
    // Only the first value of a repeatable option; values() returns all of them. The list is never
    // empty, because the constructor creates an entry only to append to it.
    return found->second.first();
}

QStringList Options::values(const char* name) const {
    const auto found = given_.find(QString::fromLatin1(name));
    return found == given_.end() ? QStringList() : found->second;
}

QString Options::required(const char* name) const {
    const std::optional<QString> v = value(name);
    if (!v)
        usage(QStringLiteral("--%1 is required").arg(QString::fromLatin1(name)));
    if (v->isEmpty())
        usage(QStringLiteral("--%1 must not be empty").arg(QString::fromLatin1(name)));
    return *v;
}

int IntegerOption(const QString& text, const char* name, int min, int max) {
    bool ok = false;
    const int n = text.toInt(&ok);
    // The trimmed comparison rejects padded text such as " 5"; the message repeats the text as
    // given.
    if (!ok || n < min || n > max || text.trimmed() != text)
        usage(QStringLiteral("--%1 must be a whole number from %2 to %3, not \"%4\"")
                  .arg(QString::fromLatin1(name))
                  .arg(min)
                  .arg(max)
                  .arg(text));
    return n;
}

std::pair<int, int> RangeOption(const QString& text, const char* name) {
    // At most five digits on each side, so the parsed ints cannot overflow: "30" gives {30, 30}
    // and "10-60" gives {10, 60}.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,5})(?:-(\\d{1,5}))?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        usage(QStringLiteral("--%1 must be SECONDS or MIN-MAX, not \"%2\"").arg(QString::fromLatin1(name), text));
    const int low = m.captured(1).toInt();
    const int high = m.captured(2).isEmpty() ? low : m.captured(2).toInt();
    if (high < low)
        usage(QStringLiteral("--%1: the maximum is below the minimum in \"%2\"").arg(QString::fromLatin1(name), text));
    return {low, high};
}

std::pair<std::string, int> ListenOption(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(?:(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9.\\-]+):)?(\\d{1,5})$"));
    const QRegularExpressionMatch m = pattern.match(text);
    // A failed match yields -1, and five digits may still exceed 65535, as in "99999"; both end in
    // the check below.
    const int port = m.hasMatch() ? m.captured(2).toInt() : -1;
    if (port < 0 || port > 65535)
        usage(QStringLiteral("--listen must be HOST:PORT (port 0 picks a free one), not \"%1\"").arg(text));
    QString host = m.captured(1);
    // Strips the brackets of an IPv6 literal: "[::1]:8080" gives {"::1", 8080}.
    if (host.startsWith(u'['))
        host = host.mid(1, host.size() - 2);
    return {host.isEmpty() ? std::string("127.0.0.1") : host.toStdString(), port};
}
