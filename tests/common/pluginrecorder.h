#pragma once

#include <QStringList>

#include <memory>

class QObject;
class QTemporaryDir;
class TPlugin;

// Installs the recording message-window plug-in as the client's Plugin for its lifetime: a copy of the library
// in a temporary application folder, loaded the way the client loads the real one.
class PluginRecorder {
public:
    PluginRecorder();
    ~PluginRecorder();

    // The calls since the last take, one line each: "showdlgInfo\ttext\tcenter\towner\titime",
    // "GuideInfo\towner\ttext", "CloseGuide", "ShowWebUrl\towner\turl", "HideWebUrl\tb".
    QStringList take();

private:
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TPlugin> plugin;
    QObject* owner;
};
