#pragma once

#include <QByteArray>
#include <QString>

// Common helpers of the whole program. Texts are UTF-16; 8-bit texts are byte strings.

// The folder of the running executable, ending in "/".
QString AppDir();
// Points AppDir elsewhere (tests give each run a folder of its own); empty goes back to the executable's.
void SetAppDir(const QString& dir);
// Whether SetAppDir has pointed AppDir elsewhere.
bool AppDirPointed();
// The running executable's file name, extension kept.
QString ExeName();

// Empty, or only blanks and control characters.
bool IsBlank(const QString& text);
// The text with "/" appended, unless it is blank (empty, or only blanks and control characters) or ends in "/".
QString WithTrailingBackslash(const QString& text);
// The part before the last c; the whole text when c does not occur.
QString TextBeforeLast(const QString& text, QChar c);
// The part after the last c (empty when c is last); fallback when c does not occur.
QString TextAfterLast(const QString& text, QChar c, const QString& fallback);
// Appends item to list in place (alone when list is empty, else after separator) and returns the new list.
QString JoinWith(QString& list, const QString& item, const QString& separator);

// Percent-encodes bytes: letters, digits and - . / : _ pass; a blank is "+" or "%20"; anything else %XX.
QString UrlEncodeText(const QByteArray& bytes, bool spaceAsPlus);

// The file's size in bytes (the low 32 bits, signed) without opening it; 0 when it cannot be read.
qint32 FileSizeOf(const QString& path);

// Writes the exception being handled to the debug log, with where it was caught; for the catch (const
// std::exception&) blocks of handlers that must go on whatever failed (every exception here is a std::exception).
void LogSwallowed(const char* where);
