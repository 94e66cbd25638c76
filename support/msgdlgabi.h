#pragma once

#include <cstdint>

// The contract between the client and the optional message-window plug-in (libMsgDlg.so beside the client).
// Exports are extern "C", found by name, and return nothing. Text is zero-terminated GB18030 (GBK) text, null
// when empty; a Boolean is 0 or 1 widened to 32 bits.
//
// Window handles: a native window id would make every control it is asked for (and its parents) a native
// window, which breaks clipping inside scroll areas. Instead the client gives the widget a 32-bit id, kept on
// it in the dynamic property below, and the plug-in finds the widget in the same process by that id.
// 0 is no window.

inline constexpr char kMsgDlgLibrary[] = "libMsgDlg.so";
inline constexpr char kMsgDlgHandleProperty[] = "kelo_msgdlg_handle";
// The certificate authority (a PEM file) that the client trusts besides the system's, kept as a dynamic property
// of the application object: the plug-in's web page trusts it too. Absent or empty for none.
inline constexpr char kMsgDlgCaFileProperty[] = "kelo_msgdlg_ca_file";

using MsgDlgHandle = std::uint32_t;

extern "C" {
using ShowdlgInfoProc = void (*)(const char* sinfo, std::int32_t center, MsgDlgHandle owner, std::int32_t itime);
using GuideInfoProc = void (*)(MsgDlgHandle owner, const char* sinfo);
using CloseGuideProc = void (*)();
using ShowWebUrlProc = void (*)(MsgDlgHandle owner, const char* surl);
using HideWebUrlProc = void (*)(std::int32_t b);
using DelWebUrlProc = void (*)();
}
