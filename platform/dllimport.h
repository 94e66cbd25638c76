#pragma once

#include "msgdlgabi.h"

#include <QLibrary>
#include <QObject>
#include <QString>

// The optional message-window plug-in (libMsgDlg.so beside the client): notices, guide bubbles and the web
// page of the get-code page. Without the library every call does nothing, except that a notice becomes a
// plain message box.
class TPlugin final {
public:
    // Loads AppDir + the library and binds its exports; owner is the main window, the owner of every notice.
    explicit TPlugin(QObject* owner);
    ~TPlugin(); // leaves the library loaded, as other windows may still show its bubbles

    bool Loaded() const { return LibHandle.isLoaded(); }

    void FShowdlgInfo(const QString& sinfo, int itime, bool Center);
    void FGuideInfo(QObject* OWner, const QString& sinfo);
    void FCloseGuide();
    void FShowWebUrl(QObject* OWner, const QString& surl);
    void FHideWebUrl(bool b);

    // The plug-in's web page trusts the authority in caFile (a PEM file) besides the system's; empty for none.
    static void TrustAuthority(const QString& caFile);

    // The 32-bit id the plug-in knows a window by; given on first use and kept on the object. 0 for none.
    static MsgDlgHandle HandleOf(QObject* window);

private:
    QLibrary LibHandle;
    QObject* FOwnen;
    ShowdlgInfoProc showdlgInfo = nullptr;
    GuideInfoProc guideInfo = nullptr;
    CloseGuideProc closeGuide = nullptr;
    ShowWebUrlProc showWebUrl = nullptr;
    HideWebUrlProc hideWebUrl = nullptr;
};

// The plug-in object of the running client (the main window creates it); none in tools without windows.
extern TPlugin* Plugin;

// A short notice: through the plug-in when there is one, else a message box "提示". itime in milliseconds.
void ShowNotice(const QString& text, bool center, int itime);
