/*
 * Thin helpers that send message boxes, browser opening and version lookups to whatever
 * Platform::current() returns at the moment of the call.
 */
#include "osutils.h"

#include "platform.h"

#include <QCoreApplication>
#include <QFileInfo>

int ShowMessageBox(const QString& text, const QString& caption, int kind) {
    // Kinds outside 1 to kAskCautious (5) show nothing; a non-question returns 0 whatever the
    // platform answered.
    if (kind < 1 || kind > kAskCautious)
        return 0;
    const int button = Platform::current().messageBox(text, caption, kind);
    return IsQuestion(kind) ? button : 0;
}

QString NoticeCaption() {
    return QCoreApplication::translate("Platform", "提示");
}

void OpenUrl(const QString& url) {
    Platform::current().openUrl(url, [url] {
        ShowMessageBox(
            QCoreApplication::translate("Platform", "无法打开浏览器，请复制下面的网址，在浏览器中打开：\n%1").arg(url),
            NoticeCaption(), 2);
    });
}

QString FileVersionText(const QString& path) {
    quint16 v[4] = {};
    if (!Platform::current().fileVersion(path, v))
        return QStringLiteral("1.0.0.0");
    return QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]);
}
