#pragma once

#include "httpresult.h"

#include <QString>

#include <functional>

// One HTTP or HTTPS GET with libcurl, on the calling thread. stop, when given, is polled while the request runs;
// returning true aborts it (completed stays false).
THttpResult HttpGet(const QString& url, const THttpOptions& options, const std::function<bool()>& stop = {});
