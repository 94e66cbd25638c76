#pragma once

#include "protocol.h"

#include <functional>

class QObject;
class TGetHttp;

// The one way a request reaches the service: the action's address is formed from the session (BaseUrl and the
// account of UserInfo) and its worker started. done gets the finished worker on the main thread, unless context
// is gone or the worker was told to give up (requestInterruption) by then. The worker frees itself once finished.
TGetHttp* StartAction(const QString& cmd, const TParams& params, QObject* context,
                      std::function<void(TGetHttp* worker)> done, int isleep = 0);
