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

// The client's timing for tests: what is seconds in use is tens of milliseconds here, and connect limits are half
// a second. The request limit stays as it is: it runs on the program's clock, which tests move by hand.
inline TTiming FastTiming() {
    TTiming t;
    t.probeConnectMs = 500;
    t.probeTotalMs = 1000;
    t.requestConnectMs = 500;
    t.watchdogMs = 10;
    t.secondMs = 50;
    t.rearmMs = 500;
    return t;
}
