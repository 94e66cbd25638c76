// A message-window plug-in that only records its calls, one line each, so that tests see what the client asked
// of the real one and in which order.
#include "msgdlgabi.h"

#include <mutex>
#include <string>

namespace {

std::mutex mutex;
std::string calls;

void record(const std::string& line) {
    const std::lock_guard lock(mutex);
    calls += line;
    calls += '\n';
}

std::string text(const char* s) {
    return s ? std::string(s) : std::string("<null>");
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void showdlgInfo(const char* sinfo, std::int32_t center, MsgDlgHandle owner,
                                                        std::int32_t itime) {
    record("showdlgInfo\t" + text(sinfo) + '\t' + std::to_string(center) + '\t' + std::to_string(owner) + '\t' +
           std::to_string(itime));
}

__attribute__((visibility("default"))) void GuideInfo(MsgDlgHandle owner, const char* sinfo) {
    record("GuideInfo\t" + std::to_string(owner) + '\t' + text(sinfo));
}

__attribute__((visibility("default"))) void CloseGuide() {
    record("CloseGuide");
}

__attribute__((visibility("default"))) void ShowWebUrl(MsgDlgHandle owner, const char* surl) {
    record("ShowWebUrl\t" + std::to_string(owner) + '\t' + text(surl));
}

__attribute__((visibility("default"))) void HideWebUrl(std::int32_t b) {
    record("HideWebUrl\t" + std::to_string(b));
}

__attribute__((visibility("default"))) void DelWebUrl() {
    record("DelWebUrl");
}

// The recorded lines so far (GB18030, as the client sent them); the next call starts afresh.
__attribute__((visibility("default"))) const char* kelo_take_calls() {
    static std::string taken;
    const std::lock_guard lock(mutex);
    taken.swap(calls);
    calls.clear();
    return taken.c_str();
}
}
