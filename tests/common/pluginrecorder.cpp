/*
 * Loads the recording message-window library as the client's Plugin. The library is copied into a
 * temporary folder, which is the application folder only while TPlugin is built and is then reset
 * to empty. take reads the recorded calls through the same library and clears them.
 */
#include "pluginrecorder.h"

#include "dllimport.h"
#include "global.h"
#include "msgdlgabi.h"
#include "textcodec.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

PluginRecorder::PluginRecorder() : dir(std::make_unique<QTemporaryDir>()), owner(new QObject) {
    QFile::copy(QStringLiteral(KELO_RECMSGDLG_PATH), dir->filePath(QLatin1String(kMsgDlgLibrary)));
    SetAppDir(dir->path());
    plugin = std::make_unique<TPlugin>(owner);
    SetAppDir(QString());
    Plugin = plugin.get();
    // Drains anything recorded so far, so the first take by a test holds only calls made after
    // construction.
    take();
}

PluginRecorder::~PluginRecorder() {
    Plugin = nullptr;
    plugin.reset();
    delete owner;
}

QStringList PluginRecorder::take() {
    QLibrary library(dir->filePath(QLatin1String(kMsgDlgLibrary)));
    using TakeProc = const char* (*)();
    const auto takeCalls = reinterpret_cast<TakeProc>(library.resolve("kelo_take_calls"));
    if (!takeCalls)
        return {QStringLiteral("<recorder not loaded>")};
    QStringList lines = FromAnsi(QByteArray(takeCalls())).split(u'\n');
    // The record ends each call with a newline, which leaves an empty last entry; removeAll drops
    // it.
    lines.removeAll(QString());
    return lines;
}
