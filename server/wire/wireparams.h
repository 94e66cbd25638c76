#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <string>

// The words every action may answer.
namespace Wire {
inline constexpr char kParameterError[] = "parameter_error";
inline constexpr char kLoginError[] = "login_error";
inline constexpr char kAccountLocked[] = "account_is_locked";
} // namespace Wire

// The decoded query of one request (the values arrive percent-encoded as UTF-8; bytes that are not UTF-8 are read
// as GB18030). A repeated name counts with its first value; nothing read from here is trusted until one of the
// checked getters has accepted it.
class WireParams {
public:
    explicit WireParams(const std::multimap<std::string, std::string>& params);

    bool has(const char* name) const;
    // The value, empty when the name is missing.
    QString text(const char* name) const;
    // A value of ASCII digits within [min, max]; nothing when missing or anything else.
    std::optional<qint64> integer(const char* name, qint64 min, qint64 max) const;
    // A phone number (digits only); an empty value gives an empty text when allowEmpty.
    std::optional<QString> phone(const char* name, bool allowEmpty) const;
    // A list of phone numbers or ids joined by ","; nothing when an item is malformed or there are none.
    std::optional<QStringList> digitList(const char* name, int most) const;

private:
    const std::multimap<std::string, std::string>& params_;
};

bool IsPhoneNumber(const QString& text);
