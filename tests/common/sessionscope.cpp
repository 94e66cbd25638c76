#include "sessionscope.h"

#include "session.h"
#include "structutil.h"

SessionScope::SessionScope(TUserInfo* user, const QString& baseUrl, TSysInfo* settings) {
    UserInfo = user;
    BaseUrl = baseUrl;
    SysInfo = settings;
}

SessionScope::~SessionScope() {
    UserInfo = nullptr;
    BaseUrl.clear();
    SysInfo = nullptr;
}
