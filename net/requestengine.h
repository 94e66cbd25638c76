#pragma once

#include "httpresult.h"

#include <QByteArray>

#include <functional>

// The one road of the service requests to the network: a single libcurl multi handle on one worker thread of
// its own, so that hundreds of numbers polled at once cost neither a thread nor a new connection each. The
// multi handle keeps the connections to a host alive and hands them from one request to the next.
// A request is a GET of a complete http address with a connect time-out and no read time-out of its own.
class TRequestEngine {
public:
    using Done = std::function<void(const THttpResult& result)>;

    static TRequestEngine& instance();

    // Starts the GET after delayMs; done is called once, on the engine's thread, with the result. The
    // requests that end together are handed over together, one after the other.
    quint64 Start(const QByteArray& url, int delayMs, int connectMs, Done done);
    // The request gives up soon: done comes with an unfinished result, unless it has already come.
    void Cancel(quint64 id);

private:
    class Worker;
    TRequestEngine();
    Worker* worker;
};
