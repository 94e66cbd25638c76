/*
 * Keeps the client's settings in the "config" section of a profile file. Config fills the fixed
 * keys from a table of names and defaults. Load and Save move the account and extraction options
 * between the file and the given TUserInfo and TSysInfo, and the other methods cover the window
 * place, the language and two first-start flags. Save and SavePlace set their keys and then save
 * the file once, while the single-key setters return the result of writeString or writeBool. The
 * remembered password is DES-enciphered under Config's pwdkey, and a separate helper writes a
 * desktop launcher for the executable.
 */
#include "settingsfile.h"

#include "des.h"
#include "platform.h"
#include "session.h"
#include "structutil.h"
#include "textcodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const QString kSection = QStringLiteral("config");

// The one table of the keys the user never sets, with their defaults.
struct ConfigKey {
    // The key's name in the file, its default as a null-terminated UTF-16 literal, and the
    // TClientConfig member it fills.
    const char* key;
    const char16_t* def;
    QString TClientConfig::*field;
};
// Config fills only the members listed here: a TClientConfig field with no row stays an empty
// QString.
const ConfigKey kConfigKeys[] = {
    {"hosts", u"service1.kelo.example|service2.kelo.example|service3.kelo.example", &TClientConfig::hosts},
    {"pwdkey", u"mwtk7163", &TClientConfig::pwdkey},
    {"ticketkey", u"toruv63k", &TClientConfig::ticketkey},
    {"homeurl", u"http://www.kelo.example/", &TClientConfig::homeurl},
    {"helpurl", u"http://help.kelo.example/", &TClientConfig::helpurl},
    {"apiurl", u"http://api.kelo.example/", &TClientConfig::apiurl},
    {"contacturl", u"http://www.kelo.example/contact.html", &TClientConfig::contacturl},
    {"levelurl", u"http://www.kelo.example/level.html", &TClientConfig::levelurl},
    {"updatekey", u"", &TClientConfig::updatekey},
    {"cafile", u"", &TClientConfig::cafile},
};

// The Exec value of a .desktop file: the path in double quotes, with the characters the format reserves escaped.
QString quotedExec(const QString& path) {
    // Two escape levels apply, and a reader undoes them in turn. A backslash becomes four
    // characters, which string unescaping turns into two and argument unquoting into one. "$"
    // becomes two backslashes before "$", which ends as a plain "$".
    QString out = QStringLiteral("\"");
    for (QChar c : path) {
        // Escaped for the quoted argument, then every backslash once more for the string value.
        if (c == u'\\')
            out += QStringLiteral("\\\\\\\\");
        else if (c == u'"' || c == u'`' || c == u'$')
            out += QStringLiteral("\\\\") + c;
        else if (c == u'%')
            out += QStringLiteral("%%"); // no field code
        else
            out += c;
    }
    return out + u'"';
}

// Values of a .desktop file are one line each.
QString oneLine(QString text) {
    // A line break in a name or path would otherwise start a new key line in the file.
    return text.replace(u'\n', u' ').replace(u'\r', u' ');
}

} // namespace

TSettingsFile::TSettingsFile(const QString& path) : file(path) {}

TClientConfig TSettingsFile::Config() const {
    TClientConfig config;
    for (const ConfigKey& k : kConfigKeys)
        config.*k.field = file.readString(kSection, QLatin1String(k.key), QString::fromUtf16(k.def));
    return config;
}

bool TSettingsFile::Load(TUserInfo& user, TSysInfo& sys) const {
    user.user = file.readString(kSection, QStringLiteral("user"), QString());
    user.pwd = file.readString(kSection, QStringLiteral("pwd"), QString());
    // Only a stored value is deciphered, and Config() is built again here to get pwdkey. A value
    // that fails to decipher leaves pwd empty.
    if (!user.pwd.isEmpty())
        user.pwd = DecipherPassword(user.pwd, Config().pwdkey);
    user.repwd = file.readBool(kSection, QStringLiteral("repwd"), false);
    user.autologin = file.readBool(kSection, QStringLiteral("autologin"), false);
    sys.WinTop = file.readBool(kSection, QStringLiteral("wintop"), false);
    sys.SetGetCodeTime(file.readInteger(kSection, QStringLiteral("codetime"), 3));
    // Only the low byte is kept and then read as signed: a stored 256 reads as 0, and 255 as -1.
    sys.CodeType = static_cast<qint8>(file.readInteger(kSection, QStringLiteral("codetype"), 0) & 0xFF);
    sys.AutoGetCode = file.readBool(kSection, QStringLiteral("autogetcode"), true);
    sys.NotifyCode = file.readBool(kSection, QStringLiteral("codenotice"), true);
    sys.AutoCopyCode = file.readBool(kSection, QStringLiteral("codecopy"), false);
    sys.SetGetKey(file.readString(kSection, QStringLiteral("getkey"), QStringLiteral("验证码,校检码,激活码")));
    return file.readBool(kSection, QStringLiteral("firsttip"), false);
}

bool TSettingsFile::Save(const TUserInfo& user, const TSysInfo& sys, bool passwordInFile) {
    const auto flag = [](bool b) {
        return b ? QStringLiteral("1") : QStringLiteral("0");
    };
    file.setString(kSection, QStringLiteral("user"), user.user);
    file.setString(kSection, QStringLiteral("repwd"), flag(user.repwd));
    // The key is written even when no password is kept, so an empty value replaces any cipher
    // stored by an earlier run. An encipher failure also stores an empty value.
    file.setString(kSection, QStringLiteral("pwd"),
                   user.repwd && passwordInFile ? EncipherPassword(user.pwd, Config().pwdkey) : QString());
    file.setString(kSection, QStringLiteral("autologin"), flag(user.autologin));
    file.setString(kSection, QStringLiteral("wintop"), flag(sys.WinTop));
    file.setString(kSection, QStringLiteral("autogetcode"), flag(sys.AutoGetCode));
    file.setString(kSection, QStringLiteral("getkey"), sys.GetKey());
    file.setString(kSection, QStringLiteral("codetime"), QString::number(sys.GetCodeTime()));
    file.setString(kSection, QStringLiteral("codetype"), QString::number(sys.CodeType));
    file.setString(kSection, QStringLiteral("codenotice"), flag(sys.NotifyCode));
    file.setString(kSection, QStringLiteral("codecopy"), flag(sys.AutoCopyCode));
    // None of the keys set above reaches the file before this save, whose result is the method's
    // result.
    return file.save();
}

bool TSettingsFile::SetFirstTip() {
    return file.writeBool(kSection, QStringLiteral("firsttip"), true);
}

TWindowPlace TSettingsFile::Place() const {
    TWindowPlace place;
    // Each missing key reads as 0, so a file without them gives a 0×0 rect at the origin.
    place.normal = QRect(file.readInteger(kSection, QStringLiteral("winx"), 0),
                         file.readInteger(kSection, QStringLiteral("winy"), 0),
                         file.readInteger(kSection, QStringLiteral("winwidth"), 0),
                         file.readInteger(kSection, QStringLiteral("winheight"), 0));
    place.maximized = file.readBool(kSection, QStringLiteral("winmaximized"), false);
    return place;
}

bool TSettingsFile::SavePlace(const TWindowPlace& place) {
    // Only the normal frame is stored, whatever the window's current state. maximized is stored
    // separately as "1" or "0".
    file.setString(kSection, QStringLiteral("winx"), QString::number(place.normal.x()));
    file.setString(kSection, QStringLiteral("winy"), QString::number(place.normal.y()));
    file.setString(kSection, QStringLiteral("winwidth"), QString::number(place.normal.width()));
    file.setString(kSection, QStringLiteral("winheight"), QString::number(place.normal.height()));
    file.setString(kSection, QStringLiteral("winmaximized"),
                   place.maximized ? QStringLiteral("1") : QStringLiteral("0"));
    return file.save();
}

QString TSettingsFile::Language() const {
    return file.readString(kSection, QStringLiteral("language"), QStringLiteral("auto"));
}

bool TSettingsFile::SetLanguage(const QString& language) {
    return file.writeString(kSection, QStringLiteral("language"), language);
}

// "first" is a different key from "firsttip", which Load returns.
bool TSettingsFile::FirstDone() const {
    return file.readBool(kSection, QStringLiteral("first"), false);
}

bool TSettingsFile::SetFirstDone() {
    return file.writeBool(kSection, QStringLiteral("first"), true);
}

QString EncipherPassword(const QString& pwd, const QString& key) {
    try {
        // Both the password and the key are taken as ANSI bytes. A DesError gives an empty text,
        // which Save then stores as no password.
        return DesEncryptHex(ToAnsi(pwd), ToAnsi(key));
    } catch (const DesError&) {
        return QString();
    }
}

QString DecipherPassword(const QString& hex, const QString& key) {
    QByteArray bytes;
    try {
        // A DesError, whether from the hex or from the cipher, means no remembered password.
        bytes = DesDecryptHex(hex, ToAnsi(key));
    } catch (const DesError&) {
        return QString();
    }
    // A wrong key or a damaged value gives bytes that are no text: no remembered password then.
    const QString text = FromAnsi(bytes);
    // The bytes must survive the round trip through the ANSI codec unchanged. Any byte the codec
    // could not map exactly makes them differ.
    if (ToAnsi(text) != bytes)
        return QString();
    // Control characters below 32 and the replacement character also reject the text.
    for (QChar c : text) {
        if (c.unicode() < 32 || c == QChar::ReplacementCharacter)
            return QString();
    }
    return text;
}

bool CreateDesktopLink(const QString& appName, const QString& exePath) {
    const QString folder = Platform::current().desktopFolder();
    // No desktop folder counts as success, so the first-start work is not retried for that reason.
    if (folder.isEmpty())
        return true;
    // QSaveFile writes to a temporary file, and the launcher appears under its name only when
    // commit succeeds.
    QSaveFile link(QDir(folder).filePath(appName + QStringLiteral(".desktop")));
    if (!link.open(QIODevice::WriteOnly))
        return false;
    // For example, appName "App" and exePath "/opt/app/run" give Exec="/opt/app/run" and
    // Path=/opt/app.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + oneLine(appName) +
                         QStringLiteral("\nComment=") + oneLine(appName) + QStringLiteral("\nExec=") +
                         oneLine(quotedExec(exePath)) + QStringLiteral("\nPath=") +
                         oneLine(QFileInfo(exePath).absolutePath()) + QStringLiteral("\nTerminal=false\n");
    link.write(text.toUtf8());
    // The permissions are owner read, write and execute, and read and execute for group and
    // others. The execute bits mark the launcher as runnable.
    link.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                        QFileDevice::ExeOther);
    // commit also reports a failed write, so its result covers the whole file.
    return link.commit();
}
