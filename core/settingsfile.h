#pragma once

#include "profilefile.h"

#include <QRect>
#include <QString>

struct TUserInfo;
class TSysInfo;

// The settings that are not the user's choices: where the service is, the cipher keys, the fixed help pages
// and the update signing key. Read with their defaults; the client never writes them.
struct TClientConfig {
    QString hosts;     // probed in this order, separated by "|"
    QString pwdkey;    // key of the remembered password
    QString ticketkey; // key of the sign-in ticket of the account pages
    QString homeurl, helpurl, apiurl, contacturl, levelurl;
    QString updatekey; // minisign public key of update packages; empty refuses every package
    QString cafile;    // an extra certificate authority (PEM) for https hosts; relative to the client's folder
};

// Where the main window was: its normal (not maximised) frame, and whether it was maximised. An empty rect: never
// stored.
struct TWindowPlace {
    QRect normal;
    bool maximized = false;
};

// client.cfg beside the executable, section "config". Writes return false when the file could not be written;
// the values in memory stay the truth for this run.
class TSettingsFile {
public:
    explicit TSettingsFile(const QString& path);

    TClientConfig Config() const;
    // False when the file is there but is no settings file (see ProfileFile::wasRead): defaults, never written.
    bool WasRead() const { return file.wasRead(); }

    // Reads the account and extraction keys; returns "firsttip". A remembered password that is not valid hex or
    // does not decipher to text counts as none.
    bool Load(TUserInfo& user, TSysInfo& sys) const;
    // Writes the eleven account, extraction and code-notice keys; the remembered password goes into "pwd" only
    // with passwordInFile (else the desktop's secret store keeps it and "pwd" is empty).
    bool Save(const TUserInfo& user, const TSysInfo& sys, bool passwordInFile);
    bool SetFirstTip();
    // The main window's place: "winx", "winy", "winwidth", "winheight", "winmaximized".
    TWindowPlace Place() const;
    bool SavePlace(const TWindowPlace& place);

    // "language": "auto" (the desktop's locale decides), "zh_CN" or "en"; read as it stands, "auto" when missing.
    QString Language() const;
    bool SetLanguage(const QString& language);

    // The first-start work (desktop shortcut) has been done.
    bool FirstDone() const;
    bool SetFirstDone();

private:
    ProfileFile file;
};

// The remembered password as stored: DES hex of its ANSI bytes; empty when it cannot be enciphered.
QString EncipherPassword(const QString& pwd, const QString& key);
// Its way back; empty when the text is not hex, or does not decipher to text.
QString DecipherPassword(const QString& hex, const QString& key);

// A launcher for the executable in the user's desktop folder, named after the program; skipped when there is
// no desktop folder. False when it could not be written.
bool CreateDesktopLink(const QString& appName, const QString& exePath);
