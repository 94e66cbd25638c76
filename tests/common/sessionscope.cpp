#include "sessionscope.h"

#include "servicereach.h"
#include "session.h"
#include "structutil.h"

SessionScope::SessionScope(TUserInfo* user, const QString& baseUrl, TSysInfo* settings) {
    UserInfo = user;
    BaseUrl = baseUrl;
    SysInfo = settings;
    TServiceReach::Instance().Reset(); // a service an earlier test stopped says nothing of this one
}

SessionScope::~SessionScope() {
    UserInfo = nullptr;
    BaseUrl.clear();
    SysInfo = nullptr;
    TServiceReach::Instance().Reset();
}
