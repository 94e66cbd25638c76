#pragma once

#include "recordingplatform.h"
#include "scriptedserver.h"

#include <QStringList>
#include <QTemporaryDir>

#include <QWidget>

// A client with its own folder (AppDir, client.cfg), the platform recorder and a scripted service whose
// check.txt answers "OK". start() creates the windows as the program entry does and waits until the main window
// has been built; the destructor frees them.
class ClientFixture {
public:
    explicit ClientFixture(const ScriptedServer::Tls& tls = {});
    ~ClientFixture();

    // client.cfg: "[config]", hosts pointing at the scripted service (unless lines set hosts), then lines.
    void writeConfig(const QStringList& lines = {});
    QString configPath() const;
    QString configText() const;

    // built false: returns as soon as the login window has been shown.
    void start(bool built = true);
    // Waits until the host probe has reported.
    bool waitForHost();
    // Scripts a login answer and account figures, types user and password and presses "马上登录"; waits until
    // the main window shows.
    bool signIn(const QString& user = QStringLiteral("demo"), const QString& pwd = QStringLiteral("demo123"));

    template <typename T> T* loginChild(const char* name) const;
    template <typename T> T* mainChild(const char* name) const;

    QTemporaryDir dir;
    RecordingPlatform platform;
    ScriptedServer server;

private:
    bool started = false;
};

QWidget* LoginWindow();
QWidget* MainWindow();

template <typename T> T* ClientFixture::loginChild(const char* name) const {
    QWidget* w = LoginWindow();
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}

template <typename T> T* ClientFixture::mainChild(const char* name) const {
    QWidget* w = MainWindow();
    return w ? w->findChild<T*>(QLatin1String(name)) : nullptr;
}
