// A stand-in for the message-window plug-in: records every call it gets, for the plug-in wrapper's tests.
#include "msgdlgabi.h"

#include <string>

namespace {

// A function-local static, so the library keeps one log, created on first use. It only grows, and
// nothing here clears it.
std::string& log() {
    static std::string text;
    return text;
}

// Writes each byte as two uppercase hex digits, so "Ab" gives "4162". This keeps spaces and
// multibyte text inside one space-free token. A null pointer gives "null", while an empty string
// gives nothing and leaves two spaces in the line.
std::string hexOf(const char* s) {
    if (!s)
        return "null";
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(s); *p; ++p) {
        out += digits[*p >> 4];
        out += digits[*p & 15];
    }
    return out;
}

void add(const std::string& line) {
    log() += line + "\n";
}

} // namespace

extern "C" {

// Exported with C linkage and default visibility so each entry can be looked up by name. Each call
// records one line: the function name, then its arguments in order.
__attribute__((visibility("default"))) void showdlgInfo(const char* sinfo, std::int32_t center, MsgDlgHandle owner,
                                                        std::int32_t itime) {
    add("showdlgInfo " + hexOf(sinfo) + " " + std::to_string(center) + " " + std::to_string(owner) + " " +
        std::to_string(itime));
}

__attribute__((visibility("default"))) void GuideInfo(MsgDlgHandle owner, const char* sinfo) {
    add("GuideInfo " + std::to_string(owner) + " " + hexOf(sinfo));
}

__attribute__((visibility("default"))) void CloseGuide() {
    add("CloseGuide");
}

__attribute__((visibility("default"))) void ShowWebUrl(MsgDlgHandle owner, const char* surl) {
    add("ShowWebUrl " + std::to_string(owner) + " " + hexOf(surl));
}

__attribute__((visibility("default"))) void HideWebUrl(std::int32_t b) {
    add("HideWebUrl " + std::to_string(b));
}

__attribute__((visibility("default"))) void DelWebUrl() {
    add("DelWebUrl");
}

// The pointer goes into the static log and can be invalidated by the next recorded call, which may
// reallocate the string.
__attribute__((visibility("default"))) const char* fake_log() {
    return log().c_str();
}
}
