#pragma once

#include <QByteArray>
#include <QString>

// Text crosses into 8-bit form in two places: the "system ANSI code page" (GB18030 here, which reads the GBK
// bytes that earlier runs wrote) for the settings file, the cipher and the plug-in; and HTTP answers in the
// charset they declare.

QByteArray ToAnsi(const QString& text);
QString FromAnsi(const QByteArray& bytes);

// Decodes bytes in the named charset (any name iconv knows, case-insensitive); an empty or unknown name reads
// as UTF-8. Bytes that do not decode become U+FFFD.
QString DecodeText(const QByteArray& bytes, const QByteArray& charset);

// The charset named in a Content-Type header value ("text/html; charset=gbk" gives "gbk"), or empty.
QByteArray CharsetOf(const QByteArray& contentType);
