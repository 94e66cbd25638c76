/*
 * Implements the request and response helpers: header lookup that ignores letter case through
 * HeaderNameLess, response header setters, and percent-decoding. ParseQuery splits a query on "&"
 * and decodes each name and value separately, with plus as a blank. It adds every pair to a
 * multimap, so a repeated name keeps all its values.
 */
#include "httpmessage.h"

#include <algorithm>
#include <cctype>

namespace {

// The value of one hex digit, or -1 when c is not a hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Casting to unsigned char keeps tolower defined for bytes above 127.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool HttpRequest::has_param(const char* name) const {
    return params.count(name) > 0;
}

std::string HttpRequest::get_param_value(const char* name) const {
    const auto found = params.find(name);
    return found == params.end() ? std::string() : found->second;
}

std::string HttpRequest::get_header_value(const char* name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

void HttpResponse::set_header(const char* name, const std::string& value) {
    // Because emplace keeps earlier values of the same name, a second call adds a second header
    // rather than replacing the first.
    headers.emplace(name, value);
}

void HttpResponse::set_content(const std::string& content, const char* contentType) {
    body = content;
    // Erasing first leaves a single Content-Type, unlike set_header.
    headers.erase("Content-Type");
    headers.emplace("Content-Type", contentType);
}

void HttpResponse::set_redirect(const std::string& location, int redirectStatus) {
    headers.erase("Location");
    headers.emplace("Location", location);
    status = redirectStatus;
}

std::string PercentDecode(const std::string& text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escape needs two hex characters after the %, so a trailing "%4" or a "%zz" is copied
        // as it is.
        if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // For example, "%4a" gives 4*16+10 = 74, the letter J.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

void ParseQuery(const std::string& query, std::multimap<std::string, std::string>& params) {
    size_t start = 0;
    // The <= lets the last pair, and an empty query, be visited. Empty pairs, as in "a=1&&b", are
    // skipped.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first "=" splits, so "a=b=c" gives name a and value b=c. Without any "=",
            // substr(0, npos) takes the whole pair as the name.
            const size_t eq = pair.find('=');
            const std::string name = PercentDecode(pair.substr(0, eq), true);
            const std::string value =
                eq == std::string::npos ? std::string() : PercentDecode(pair.substr(eq + 1), true);
            params.emplace(name, value);
        }
        start = end + 1;
    }
}
