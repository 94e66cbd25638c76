// The exports of the message-window plug-in. They are called by the client on its main thread; each one does
// nothing when there is no widget application (yet, or any more), and no exception leaves the library.
#include "guidebubble.h"
#include "msgdlgabi.h"
#include "textcodec.h"
#include "toast.h"
#include "webpanel.h"
#include "widgetlookup.h"

#include <QApplication>

#include <type_traits>

namespace {

QString textOf(const char* ansi) {
    return ansi ? FromAnsi(QByteArray(ansi)) : QString();
}

template <typename F> void guarded(F&& f) noexcept {
    try {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()))
            f();
    } catch (const std::exception& e) {
        qWarning("MsgDlg: %s", e.what()); // the client calls through a C interface: nothing may cross it
    }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void showdlgInfo(const char* sinfo, std::int32_t center, MsgDlgHandle owner,
                                                        std::int32_t itime) {
    guarded([&] { Toast::Show(textOf(sinfo), center != 0, FindWidgetByHandle(owner), itime); });
}

__attribute__((visibility("default"))) void GuideInfo(MsgDlgHandle owner, const char* sinfo) {
    guarded([&] {
        if (QWidget* target = FindWidgetByHandle(owner))
            GuideBubble::Show(target, textOf(sinfo));
    });
}

__attribute__((visibility("default"))) void CloseGuide() {
    guarded([] { GuideBubble::Close(); });
}

__attribute__((visibility("default"))) void ShowWebUrl(MsgDlgHandle owner, const char* surl) {
    guarded([&] {
        if (QWidget* host = FindWidgetByHandle(owner))
            WebPanel::Show(host, textOf(surl));
    });
}

__attribute__((visibility("default"))) void HideWebUrl(std::int32_t b) {
    guarded([&] { WebPanel::SetShown(b != 0); });
}

__attribute__((visibility("default"))) void DelWebUrl() {
    guarded([] { WebPanel::Delete(); });
}

} // extern "C"

// The exports must keep the shapes the client calls them by.
static_assert(std::is_same_v<decltype(&showdlgInfo), ShowdlgInfoProc>);
static_assert(std::is_same_v<decltype(&GuideInfo), GuideInfoProc>);
static_assert(std::is_same_v<decltype(&CloseGuide), CloseGuideProc>);
static_assert(std::is_same_v<decltype(&ShowWebUrl), ShowWebUrlProc>);
static_assert(std::is_same_v<decltype(&HideWebUrl), HideWebUrlProc>);
static_assert(std::is_same_v<decltype(&DelWebUrl), DelWebUrlProc>);
