#pragma once

#include <QString>

struct TUserInfo;
class TSysInfo;

// Sets the client's process-wide state for one test and clears it again: the account (UserInfo), the service's
// address (BaseUrl) and the extraction settings (SysInfo). Null leaves a global unset.
class SessionScope {
public:
    SessionScope(TUserInfo* user, const QString& baseUrl, TSysInfo* settings = nullptr);
    ~SessionScope();
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

#include "timing.h"

// The client's timing for tests: connect limits of half a second, the request watchdog every 10 ms, a short
// figures interval. The request limit stays: it runs on the program's clock, which tests move by hand; and so do
// the poll intervals, whose second is what the tests' ordering of polls and answers is built around.
inline TTiming FastTiming() {
    TTiming t;
    t.probeConnectMs = 500;
    t.probeTotalMs = 1000;
    t.requestConnectMs = 500;
    t.watchdogMs = 10;
    t.figuresIntervalMs = 200;
    return t;
}
