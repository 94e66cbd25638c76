/*
 * Forwards calls to the optional message-window library. Each text becomes a zero-terminated ANSI
 * buffer and each window a numeric handle. A missing library or export turns a call into nothing,
 * except a notice, which falls back to a message box. ShowNotice takes the same fallback when no
 * Plugin object exists.
 */
#include "dllimport.h"

#include "global.h"
#include "osutils.h"
#include "textcodec.h"

#include <QCoreApplication>
#include <QVariant>

TPlugin* Plugin = nullptr;

namespace {

// The plug-in takes zero-terminated text in the ANSI code page, and a null pointer for the empty text.
class AnsiArg {
public:
    explicit AnsiArg(const QString& text) : m_bytes(ToAnsi(text)) {}
    // Each temporary AnsiArg lives to the end of its call's full expression, so the pointer stays
    // valid while the plug-in reads it.
    const char* get() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

template <typename Proc> Proc bind(QLibrary& library, const char* name) {
    // resolve gives null for an absent export, and every caller checks that pointer before use.
    return reinterpret_cast<Proc>(library.resolve(name));
}

} // namespace

TPlugin::TPlugin(QObject* owner) : LibHandle(AppDir() + QLatin1String(kMsgDlgLibrary)), FOwnen(owner) {
    // A failed load leaves all five pointers null and Loaded false.
    if (!LibHandle.load())
        return;
    showdlgInfo = bind<ShowdlgInfoProc>(LibHandle, "showdlgInfo");
    guideInfo = bind<GuideInfoProc>(LibHandle, "GuideInfo");
    closeGuide = bind<CloseGuideProc>(LibHandle, "CloseGuide");
    showWebUrl = bind<ShowWebUrlProc>(LibHandle, "ShowWebUrl");
    hideWebUrl = bind<HideWebUrlProc>(LibHandle, "HideWebUrl");
}

TPlugin::~TPlugin() = default;

void TPlugin::FShowdlgInfo(const QString& sinfo, int itime, bool Center) {
    // Only a missing library falls back; a loaded library without the export shows nothing.
    if (!Loaded()) {
        ShowMessageBox(sinfo, NoticeCaption(), 1);
        return;
    }
    if (showdlgInfo)
        showdlgInfo(AnsiArg(sinfo).get(), Center ? 1 : 0, HandleOf(FOwnen), itime);
}

void TPlugin::FGuideInfo(QObject* OWner, const QString& sinfo) {
    if (guideInfo)
        guideInfo(HandleOf(OWner), AnsiArg(sinfo).get());
}

void TPlugin::FCloseGuide() {
    if (closeGuide)
        closeGuide();
}

void TPlugin::FShowWebUrl(QObject* OWner, const QString& surl) {
    if (showWebUrl)
        showWebUrl(HandleOf(OWner), AnsiArg(surl).get());
}

void TPlugin::FHideWebUrl(bool b) {
    if (hideWebUrl)
        hideWebUrl(b ? 1 : 0);
}

void TPlugin::TrustAuthority(const QString& caFile) {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty(kMsgDlgCaFileProperty, caFile);
}

MsgDlgHandle TPlugin::HandleOf(QObject* window) {
    // Counts from 0, so the first window gets 1 and the next 2. Asking for the first again returns
    // its stored 1, keeping 0 for none.
    static MsgDlgHandle lastHandle = 0;
    if (!window)
        return 0;
    const QVariant kept = window->property(kMsgDlgHandleProperty);
    if (kept.isValid())
        return kept.value<MsgDlgHandle>();
    const MsgDlgHandle handle = ++lastHandle;
    window->setProperty(kMsgDlgHandleProperty, QVariant::fromValue(handle));
    return handle;
}

void ShowNotice(const QString& text, bool center, int itime) {
    if (Plugin)
        Plugin->FShowdlgInfo(text, itime, center);
    else
        ShowMessageBox(text, NoticeCaption(), 1);
}
