/*
 * Timing() reads a pointer that each TTimingScope aims at its own copy, restoring the previous one
 * when it ends.
 */
#include "timing.h"

namespace {
const TTiming productionTiming;
const TTiming* current = &productionTiming;
} // namespace

const TTiming& Timing() {
    return *current;
}

TTimingScope::TTimingScope(const TTiming& timing) : previous(current), timing(timing) {
    current = &this->timing;
}

TTimingScope::~TTimingScope() {
    current = previous;
}
