#include "osutils.h"

#include "platform.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

bool equalsIgnoringAsciiCase(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 32;
        if (y >= u'A' && y <= u'Z')
            y += 32;
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

int ShowMessageBox(const QString& text, const QString& caption, int kind) {
    if (kind < 1 || kind > 4)
        return 0;
    const int button = Platform::current().messageBox(text, caption, kind);
    return kind == 4 ? button : 0;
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

bool KillProcessByExeName(const QString& name) {
    Platform& platform = Platform::current();
    const uint me = platform.currentUserId();
    bool result = false;
    for (const ProcessEntry& p : platform.processes()) {
        // Another account's process of the same name is not ours to end.
        if (p.uid != me || p.exePath.isEmpty())
            continue;
        const QString file = QFileInfo(p.exePath).fileName();
        if (equalsIgnoringAsciiCase(file, name) || equalsIgnoringAsciiCase(p.exePath, name))
            result = platform.terminateProcess(p.pid);
    }
    return result;
}
