#pragma once

#include "updatemessages.h"

#include <QObject>
#include <QPointer>
#include <QString>

class TGetHttp;
class TPollTimer;

// The version check: asks the service right away and then every two minutes whether a newer client exists, and
// tells each answer in Checked: the release on offer, nothing, or why the answer could not be read. A third field
// of the answer, when it is a version, is the release's version. A check is a request of the one request engine
// (StartRequest): its limit, on the program's clock, gives up a check that has not answered. The wait between
// checks is on that clock too. Deleting it stops it.
class TUpdateThread final : public QObject {
    Q_OBJECT
public:
    // host: the service base address, ending in "/"; ver and stype: the client's version and type.
    TUpdateThread(const QString& host, const QString& ver, const QString& stype, QObject* parent = nullptr);
    ~TUpdateThread() override;

    // The first check, now.
    void start();

    // A check is out.
    bool Checking() const { return !objhttp.isNull(); }

    // How an answer is read; secure: the service was asked over https.
    static TVersionAnswer ReadAnswer(const QString& answer, bool secure);

    int SleepMs = 120000; // between checks

Q_SIGNALS:
    void Checked(const TVersionAnswer& answer);

private:
    QString GetUpdaterVersion() const;
    void Check();
    void Answered(TGetHttp* worker);
    void Ended(const TVersionAnswer& answer);

    const QString _host;
    QPointer<TGetHttp> objhttp; // the check under way
    TPollTimer* tmrcheck;       // the next check
};
