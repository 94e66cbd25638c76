#pragma once

#include <QString>
#include <QThread>

// One service request on a thread of its own: a GET of the complete address, connect time-out 5000 ms, no
// read time-out (the user's cancel is the way out of a silent server). The body is decoded by the charset the
// answer declares; any failure (refused, time-out, error status, broken read) leaves sRtn empty.
// Start it after connecting its finished signal: the end handler then runs on the owner's thread. Its owner
// frees it after the end handler (deleteLater). requestInterruption() makes a running request give up soon.
class TGetHttp final : public QThread {
    Q_OBJECT
public:
    TGetHttp(const QString& cmd, const QString& surl, int isleep, QObject* parent = nullptr);
    ~TGetHttp() override;

    const QString APICMD;
    QString sRtn; // read it only after finished

    QString url() const { return _surl; }

protected:
    void run() override;

private:
    const QString _surl;
    const int _isleep;
};
