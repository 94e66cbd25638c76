#pragma once

#include "httpresult.h"

#include <QObject>
#include <QString>

// Whether the service can be reached, as the requests of every page and frame find it: a few failed requests in
// a row say that it cannot, the next answer of the service says that it can again. A stopped service otherwise
// shows only as polls that never end.
class TServiceReach final : public QObject {
    Q_OBJECT
public:
    static TServiceReach& Instance();

    // Failed requests in a row that make the service count as unreachable.
    static constexpr int kFailuresInRow = 3;
    // What the status line and the frames say meanwhile.
    static QString UnreachableText();

    bool Unreachable() const { return unreachable; }
    // The end of one request: an answer of the service (None) or why there was none. A cancelled request says
    // nothing about the service.
    void RequestEnded(THttpFailure failure);
    // A request has been out Timing().requestSilentMs without an answer: a host that takes requests and never
    // answers them is unreachable at once, long before the requests' limit makes enough of them fail.
    void RequestSilent();
    // A new client or a new session starts without any judgement.
    void Reset();

Q_SIGNALS:
    void Changed(bool unreachable);

private:
    int failuresInRow = 0;
    bool unreachable = false;
};

// Why a request brought no answer, for the user: "无法连接服务器" and the like; empty for None and Cancelled.
// status is the HTTP status of an answer that came (HttpStatus).
QString FailureText(THttpFailure failure, long status = 0);
// The message of a host certificate the probe refused, naming the cause.
QString CertificateMessage(TCertificateProblem problem, const QString& url);
