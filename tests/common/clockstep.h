#pragma once

#include <QtGlobal>

#include <functional>

class RecordingPlatform;

// Time in tests passes on the platform recorder's clock, a step at a time, each taken once every request out has
// been answered and its answer handled: what the step fires then finds the frames and pages at rest, so polls,
// answers and the clock's timers follow in one order whatever the machine's load.

// Waits until no request is out (StartAction); false when some are still out after timeoutMs.
[[nodiscard]] bool WaitForRequests(int timeoutMs = 20000);
// Waits until no request is out, then moves the clock by ms (firing what comes due).
[[nodiscard]] bool StepClock(RecordingPlatform& platform, qint64 ms);
// Steps the clock by stepMs until done holds; false when it does not within steps steps.
[[nodiscard]] bool StepClockUntil(RecordingPlatform& platform, const std::function<bool()>& done, qint64 stepMs = 1000,
                                  int steps = 400);
