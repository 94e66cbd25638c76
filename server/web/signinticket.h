#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The client opens the account pages with "ref.aspx?q=" + the DES hex of "user|password|/page/path" in the
// system ANSI code page (GB18030 here).
struct SignInTicket {
    QString user;
    QString password;
    QString path;

    // Nothing when the hex does not decipher to three parts with a local page path.
    static std::optional<SignInTicket> Read(const QString& hex, const QByteArray& key);
};

// A path on this site that is safe to redirect to: "/" then letters, digits and - _ . / only, never "//".
bool IsLocalPagePath(const QString& path);
