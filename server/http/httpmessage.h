#pragma once

#include <map>
#include <string>

// One request and its answer as the service's handlers see them, whatever carries them over the network.

// Header names compare without regard to ASCII letter case.
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using HttpHeaders = std::multimap<std::string, std::string, HeaderNameLess>;

struct HttpRequest {
    std::string method;
    std::string path; // percent-decoded
    // The decoded query, and for a posted form (application/x-www-form-urlencoded) also its fields.
    std::multimap<std::string, std::string> params;
    HttpHeaders headers;
    std::string body;
    std::string remote_addr;
    // How long the server has held the request back at its handler's wish (HttpResponse::holdMs).
    int heldMs = 0;

    bool has_param(const char* name) const;
    // The first value of the name; empty when missing.
    std::string get_param_value(const char* name) const;
    std::string get_header_value(const char* name) const;
};

struct HttpResponse {
    int status = 200;
    HttpHeaders headers;
    std::string body;
    // When set, the answer is this file, streamed from the disk instead of body.
    std::string file;
    // When set, nothing is answered yet: the server waits this long without a thread, then runs the handler
    // again with a fresh response.
    int holdMs = 0;

    void set_header(const char* name, const std::string& value);
    void set_content(const std::string& content, const char* contentType);
    // Location and status (3xx).
    void set_redirect(const std::string& location, int redirectStatus = 302);
};

// "a%20b+c" to "a b c" (plus as blank only when plusIsBlank); malformed escapes stay as they are.
std::string PercentDecode(const std::string& text, bool plusIsBlank);
// "a=1&b=2" into its decoded pairs; a pair without "=" has an empty value.
void ParseQuery(const std::string& query, std::multimap<std::string, std::string>& params);
