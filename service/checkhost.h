#pragma once

#include "httpresult.h"
#include "timing.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

// One GET of the address with a fresh client, as a plain browser would send it (HTTP/1.0, no redirects);
// each host gets at most Timing().probeConnectMs to connect and probeTotalMs in all (read on the calling
// thread). When the exchange completed, whatever its status, the body's lines go into lines and the result is
// true.
bool HttpGetLines(const QString& url, QStringList& lines, const std::function<bool()>& stop = {});

// The host probe: asks each host of the list in turn for "/check.txt" and stops at the first whose answer's
// first line is exactly "OK". UseHost is then that host, or the last host asked when none answered. Plain
// hosts after an https one are never asked. Runs once; it does not free itself.
class TCheckHost final : public QThread {
    Q_OBJECT
public:
    // sUrl: the host names separated by "|" (a host may carry a port, and "https://" in front).
    explicit TCheckHost(const QString& sUrl, QObject* parent = nullptr);
    ~TCheckHost() override;

    QString UseHost;                                                    // read it only after finished
    bool CertificateRejected = false;                                   // UseHost's certificate could not be verified
    TCertificateProblem CertificateProblem = TCertificateProblem::None; // why

protected:
    void run() override;

private:
    QStringList SLHost;
    QStringList SLData;
    const TTiming timing; // the limits of the probe as they were at its start
};
