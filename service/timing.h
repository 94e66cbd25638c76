#pragma once

#include <QtGlobal>

// Every time limit and interval of the client's requests and polling, in one place, with the production
// values. Those on the program's clock (TPollClock: the request limit, polls, re-arms, the figures interval) tests
// pass by moving the clock; the connect limits they shorten (TTimingScope) instead of waiting in real time.
struct TTiming {
    int probeConnectMs = 5000;      // a host of the probe gets this long to connect
    int probeTotalMs = 10000;       // and this long in all
    int requestConnectMs = 5000;    // a service request's connect limit
    qint64 requestLimitMs = 30000;  // a request with no answer by then has failed (the program's clock)
    qint64 requestSilentMs = 10000; // a request with no answer by then shows the service as unreachable (same clock)
    int rearmMs = 10000;            // the re-arm of a poll or a delivery check whose answer is still out
    int figuresIntervalMs = 2000;   // the account figures are asked for at most once per this, however many charges
};

// The timing in use.
const TTiming& Timing();

// Installs a timing for its lifetime (tests); the previous one comes back after it.
class TTimingScope {
public:
    explicit TTimingScope(const TTiming& timing);
    ~TTimingScope();
    TTimingScope(const TTimingScope&) = delete;
    TTimingScope& operator=(const TTimingScope&) = delete;

private:
    const TTiming* previous;
    const TTiming timing;
};
