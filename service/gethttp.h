#pragma once

#include "httpresult.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// One service request, a one-shot worker: a GET of the complete address, connect time-out
// Timing().requestConnectMs (as at its creation), no read time-out of its own (StartAction gives up on a silent server
// after the request limit on the program's clock). The body is decoded by the charset the answer declares; any failure
// (refused, time-out, broken read) or an answer that is not the service's (IsServiceAnswer) leaves sRtn empty. It
// behaves as a thread of its own that starts with start(), but runs in the request engine, since a thread for every
// request costs more than the request itself. finished is emitted on the engine's thread when the body is done, so its
// end handler runs on the owner's thread (a queued connection); connect it before start(). Its owner frees it after the
// end handler (deleteLater); the destructor waits for the body.
class TGetHttp final : public QObject {
    Q_OBJECT
public:
    TGetHttp(const QString& cmd, const QString& surl, int isleep, QObject* parent = nullptr);
    ~TGetHttp() override;

    void start();
    // The stop flag: a running request gives up soon after.
    void requestInterruption();
    bool isInterruptionRequested() const { return stop; }
    bool isFinished() const;
    void wait();

    const QString APICMD;
    QString sRtn; // read it only after finished
    // Why sRtn is empty: None with an answer of the service; status is the answer's HTTP status, if one came.
    // Read them on the owner's thread in the end handler only.
    THttpFailure Failure() const { return overLimit ? THttpFailure::TimedOut : failure; }
    long Status() const { return overLimit ? 0 : status; }
    TCertificateProblem Certificate() const { return certificate; } // why, when Failure() is Certificate
    // Set on the owner's thread when the request limit ended the request before its answer.
    void EndedByLimit() { overLimit = true; }

Q_SIGNALS:
    void finished();

private:
    void Ended(const THttpResult& r);

    THttpFailure failure = THttpFailure::None; // written on the engine's thread before finished
    long status = 0;
    TCertificateProblem certificate = TCertificateProblem::None;
    bool overLimit = false; // the owner's thread only
    const QString _surl;
    const int _isleep;
    const int connectMs;
    std::atomic<bool> stop{false};
    mutable std::mutex doneMutex;
    std::condition_variable doneChanged;
    quint64 requestId = 0; // in the engine, once started
    bool started = false;
    bool done = false;
};
