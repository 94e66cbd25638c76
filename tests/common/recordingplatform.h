#pragma once

#include "platform.h"

#include <QHash>
#include <QList>
#include <QStringList>

// Stands in for the operating system in tests: records every message box, opened address and started program,
// answers question boxes from a queue, lists made-up processes, and keeps a clock that only moves when told: the
// timers of the program's clock fire only then.
// Installs itself for its lifetime.
class RecordingPlatform final : public Platform {
public:
    struct MessageBoxCall {
        QString text;
        QString caption;
        int kind = 0;
    };
    struct StartCall {
        QString path;
        QStringList args;
        bool showWindow = false;
    };

    RecordingPlatform();
    ~RecordingPlatform() override;

    int messageBox(const QString& text, const QString& caption, int kind) override;
    void openUrl(const QString& url, std::function<void()> failed) override;
    bool startProgram(const QString& path, const QStringList& args, bool showWindow) override;
    bool fileVersion(const QString& path, quint16 version[4]) override;
    QString desktopFolder() override;
    qint64 tickMs() override;
    bool trayAvailable() override { return tray; }
    qint64 wallClockMs() override { return wall; }
    bool desktopNotice(const QString& title, const QString& text, std::function<void()> clicked) override;
    bool readSecret(const QString& key, QString& secret) override;
    bool writeSecret(const QString& key, const QString& secret) override;

    QList<MessageBoxCall> messageBoxes;
    QList<int> answers; // for question boxes, taken in order; kIdOk when empty
    // Run while a question box is open, before its answer: what the desktop does meanwhile (the box takes the
    // activation, say).
    std::function<void()> asking;
    QStringList openedUrls;
    QList<StartCall> started;
    QString desktop;
    qint64 now = 1'000'000;
    qint64 wall = 1'765'000'000'000; // moves with now
    bool tray = true;
    bool urlOpens = true;      // false: as without a browser
    bool programsStart = true; // false: as for a missing or not executable program

    struct Notice {
        QString title;
        QString text;
        std::function<void()> clicked;
    };
    QList<Notice> notices;
    bool noticeService = true; // false: as on a desktop without a notification service

    bool keyring = false; // true: a secret store, kept in secrets; false: as on a bare X session or CI
    QHash<QString, QString> secrets;

    // Moves the clock on, and fires what has come due on the program's clock (TPollClock), in due order, each once
    // at the new time: as when the program wakes up late.
    void advance(qint64 ms);
};
