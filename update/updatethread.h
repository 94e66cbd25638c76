#pragma once

#include <QString>
#include <QThread>

#include <condition_variable>
#include <mutex>

class QObject;

// The version check: asks the service right away and then every two minutes whether a newer client exists, and
// hands each answer of the expected shape to the main window as WM_UPDATE_INFO, waiting until it has been read.
// A third field of the answer, when it is a version, is the release's version.
// Stop() ends it at once (the wait between checks and a running request give up). The owner starts it with
// start(); it frees itself when it ends, unless its owner deletes it first (after Stop() and wait()).
class TUpdateThread final : public QThread {
    Q_OBJECT
public:
    // host: the service base address, ending in "/"; ver and stype: the client's version and type.
    TUpdateThread(QObject* Phandle, const QString& host, const QString& ver, const QString& stype,
                  QObject* parent = nullptr);
    ~TUpdateThread() override;

    void Stop();

    int SleepMs = 120000;       // between checks
    int RequestLimitMs = 30000; // a check that takes longer is given up

protected:
    void run() override;

private:
    QString GetUpdaterVersion() const;
    void Deliver(const QString& answer);
    void Sleep(int ms);

    QObject* const _Phandle;
    const QString _host;
    std::mutex sleepMutex;
    std::condition_variable sleepWake;
};
