/*
 * Moves the recording platform's clock in steps, each taken only after WaitForRequests sees no
 * request out; StepClockUntil checks its condition before every step and once more after the last.
 */
#include "clockstep.h"

#include "recordingplatform.h"
#include "servicerequest.h"

#include <QTest>

bool WaitForRequests(int timeoutMs) {
    return QTest::qWaitFor([] { return OutstandingRequests() == 0; }, timeoutMs);
}

bool StepClock(RecordingPlatform& platform, qint64 ms) {
    if (!WaitForRequests())
        return false;
    platform.advance(ms);
    return true;
}

bool StepClockUntil(RecordingPlatform& platform, const std::function<bool()>& done, qint64 stepMs, int steps) {
    for (int n = 0; n < steps; ++n) {
        if (!WaitForRequests())
            return false;
        if (done())
            return true;
        platform.advance(stepMs);
    }
    return WaitForRequests() && done();
}
