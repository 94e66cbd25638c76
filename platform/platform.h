#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// Answers of a question box (kind 4), the same numbers the client has always used.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
// A question whose OK loses something (releases numbers, ends the program): Cancel is its default button, where
// a question of kind 4 has OK.
constexpr int kAskCautious = 5;

constexpr bool IsQuestion(int kind) {
    return kind == 4 || kind == kAskCautious;
}

// Every service the program takes from the operating system, behind one interface, so that tests can
// replace the whole lot with a recorder: answer a question box, see what would have been opened or started.
class Platform {
public:
    virtual ~Platform();

    /// A message box with no owner, always on top. Kinds 1-3: information, warning, error with OK;
    /// 4 and kAskCautious: question with OK and Cancel. Returns kIdOk or kIdCancel for a question, 0 otherwise.
    virtual int messageBox(const QString& text, const QString& caption, int kind) = 0;
    /// Opens an address in the user's browser; failed runs, at once or once the opener has given up, when
    /// nothing could open it.
    virtual void openUrl(const QString& url, std::function<void()> failed) = 0;
    /// Starts a program and does not wait for it; showWindow false asks for no window.
    virtual bool startProgram(const QString& path, const QStringList& args, bool showWindow) = 0;
    /// The fixed file version of an executable as four numbers, or nothing.
    virtual bool fileVersion(const QString& path, quint16 version[4]) = 0;
    /// The user's desktop folder; empty when there is none.
    virtual QString desktopFolder() = 0;
    /// A monotonic millisecond clock.
    virtual qint64 tickMs() = 0;
    /// A system tray that can show the program's icon (many desktops have none).
    virtual bool trayAvailable() = 0;
    /// Milliseconds since the epoch: the clock that survives a restart of the program.
    virtual qint64 wallClockMs() = 0;
    /// A notice of the desktop's notification service; clicked runs when the user clicks it. False, showing
    /// nothing, when the desktop plainly has no such service (a desktop may still turn it down later).
    virtual bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) = 0;
    /// The desktop's secret store (the Secret Service keyring): the secret kept under key into secret, empty when
    /// none is kept. False when there is no store to ask.
    virtual bool readSecret(const QString& key, QString& secret) = 0;
    /// Keeps secret under key in the desktop's secret store; an empty secret removes the key. False when there is
    /// no store to keep it in.
    virtual bool writeSecret(const QString& key, const QString& secret) = 0;

    /// The services in use: the Linux ones unless a test installed its own.
    static Platform& current();
    /// Replaces the services in use (tests); nullptr goes back to the Linux ones. Not owned.
    static void install(Platform* platform);
};
