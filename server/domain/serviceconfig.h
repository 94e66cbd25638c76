#pragma once

#include <QByteArray>
#include <QString>

#include <QtGlobal>
#include <functional>

// Milliseconds since the epoch; tests replace the wall clock to step over the service's waits.
using ServiceClock = std::function<qint64()>;

ServiceClock WallClock();

// Everything `serve` can be told, with the defaults of its command line.
struct ServiceConfig {
    // Seconds before a simulated SMS reaches a new lease, random in [min, max].
    int smsDelayMinSec = 5;
    int smsDelayMaxSec = 15;
    // A locked lease receives another SMS this often, up to smsPerLock in all.
    int smsRepeatSec = 20;
    int smsPerLock = 3;
    // Seconds an outgoing SMS stays "sending" before it settles.
    int sendDelaySec = 3;
    // A lease the client forgets is released after this long, so its number and the account's quota come back.
    int leaseLifetimeSec = 20 * 60;
    // Whether an account may add money to itself on the money page (the demo, test deployments).
    bool allowTopUp = false;
    // Key of the sign-in ticket of the account pages.
    QByteArray ticketKey = "toruv63k";
    // Folder of the published packages; empty: no packages are served.
    QString packagesDir;
    // The address clients reach the service at ("http://host:port/"), for the package addresses of the update
    // answer; never taken from a request.
    QString publicUrl;
    // The server certificate (its chain after it) and key, PEM; empty: plain HTTP.
    QByteArray tlsCertificate;
    QByteArray tlsKey;
    // The request log; empty: none.
    QString logPath;
    // Sign-in failures within the window after which a client address is refused at once on that account, or
    // on every account.
    int signInFailuresPerAccountAndAddress = 5;
    int signInFailuresPerAddress = 20;
    // Failures on one account from all addresses within the window after which its sign-ins wait a step, and
    // twice as long for each further as many, up to the longest delay.
    int signInFailuresBeforeDelay = 50;
    int signInDelayStepMs = 1000;
    int signInLongestDelayMs = 15000;
    int signInWindowSec = 10 * 60;
    // Accounts one client address may create within the window.
    int registrationsPerAddress = 5;
    int registrationWindowSec = 60 * 60;
    // A request, headers and body, must be in within this time; connections open at once before the idle ones
    // make way for new ones, and connections one client address may hold at once.
    int requestDeadlineSec = 10;
    int connections = 4000;
    int connectionsPerAddress = 256;
    ServiceClock clock = WallClock();
};
