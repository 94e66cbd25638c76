/*
 * Definitions of the process-wide session state that session.h declares.
 */
#include "session.h"

TUserInfo* UserInfo = nullptr;
QString BaseUrl;
