/*
 * Program-wide helpers. They cover the executable's folder, which tests can override through a
 * file-local static, and small text, URL-encoding, file-size and exception-logging utilities.
 * AppDir reads the override on every call, so SetAppDir takes effect at once.
 */
#include "global.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QString& appDirOverride() {
    static QString dir;
    return dir;
}

// Before a QCoreApplication exists, the path comes from the /proc/self/exe link, so AppDir and
// ExeName also work at start-up. The link target is empty when it cannot be read.
QString executablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

} // namespace

bool IsBlank(const QString& text) {
    // Code units up to 32 count as blank: space, tab, newline and the other C0 controls. DEL (127)
    // and non-ASCII spaces do not.
    for (QChar c : text) {
        if (c.unicode() > 32)
            return false;
    }
    return true;
}

QString AppDir() {
    if (!appDirOverride().isEmpty())
        return appDirOverride();
    return WithTrailingBackslash(QFileInfo(executablePath()).absolutePath());
}

void SetAppDir(const QString& dir) {
    // Stored with its trailing slash, so AppDir returns "/tmp/run" as "/tmp/run/".
    appDirOverride() = dir.isEmpty() ? QString() : WithTrailingBackslash(dir);
}

bool AppDirPointed() {
    return !appDirOverride().isEmpty();
}

QString ExeName() {
    return QFileInfo(executablePath()).fileName();
}

QString WithTrailingBackslash(const QString& text) {
    // A blank text is returned unchanged, so "" never becomes the root "/".
    if (IsBlank(text) || text.endsWith(u'/'))
        return text;
    return text + u'/';
}

QString TextBeforeLast(const QString& text, QChar c) {
    const qsizetype at = text.lastIndexOf(c);
    // For "a/b/c" with '/', this gives "a/b", and TextAfterLast below gives "c".
    return at < 0 ? text : text.left(at);
}

QString TextAfterLast(const QString& text, QChar c, const QString& fallback) {
    const qsizetype at = text.lastIndexOf(c);
    return at < 0 ? fallback : text.mid(at + 1);
}

QString JoinWith(QString& list, const QString& item, const QString& separator) {
    if (list.isEmpty())
        list = item;
    else
        list += separator + item;
    return list;
}

QString UrlEncodeText(const QByteArray& bytes, bool spaceAsPlus) {
    // A byte is written as its high nibble then its low one, so 0xE4 becomes "%E4". Because "/"
    // and ":" pass through, a whole URL keeps its scheme and path separators.
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto b = static_cast<uchar>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '/' || b == ':' || b == '_') {
            out += QChar(b);
        } else if (b == ' ') {
            out += spaceAsPlus ? QStringLiteral("+") : QStringLiteral("%20");
        } else {
            out += u'%';
            out += QChar(hex[b >> 4]);
            out += QChar(hex[b & 0xF]);
        }
    }
    return out;
}

qint32 FileSizeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // st_size is cut to its low 32 bits and read as signed: a file of 0xC0000000 bytes gives a
    // negative size.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(st.st_size)));
}

void LogSwallowed(const char* where) {
    try {
        // The bare throw rethrows the exception in flight, so this may only be called inside a
        // catch block. With none in flight, the program terminates.
        throw;
    } catch (const std::exception& e) {
        qDebug("%s: %s", where, e.what());
    }
}
