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

// The client's timing for tests: connect limits of half a second. The request limit, the polls and every other
// interval run on the program's clock (TPollClock), which tests move by hand, and keep their real lengths.
inline TTiming FastTiming() {
    TTiming t;
    t.probeConnectMs = 500;
    t.probeTotalMs = 1000;
    t.requestConnectMs = 500;
    return t;
}
