#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

// A wrong command line; what() is the one-line message.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct OptionDef {
    const char* name; // without the leading "--"
    bool takesValue;
    bool repeatable;
};

// The "--name value" and "--flag" options after a command word.
class Options {
public:
    // Throws UsageError for an unknown option, a missing value or a repeated option.
    Options(const std::vector<OptionDef>& defs, const QStringList& args);

    bool flag(const char* name) const;
    std::optional<QString> value(const char* name) const;
    QStringList values(const char* name) const;
    // Throws UsageError when the option was not given or is empty.
    QString required(const char* name) const;

private:
    std::map<QString, QStringList> given_;
};

// Checked readers of option values; each throws UsageError naming the option.
int IntegerOption(const QString& text, const char* name, int min, int max);
// "MIN" or "MIN-MAX" in seconds.
std::pair<int, int> RangeOption(const QString& text, const char* name);
// "HOST:PORT", "[v6]:PORT" or just "PORT" (on 127.0.0.1).
std::pair<std::string, int> ListenOption(const QString& text);
