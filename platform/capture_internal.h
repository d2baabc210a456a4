// The clock's side of the retrace observer.
#pragma once
#include <cstdint>

// True while an observer is set.
bool RetraceObserved(void);

// Hands retrace number `retrace` to the observer, if any.
void ObserveRetrace(uint64_t retrace);
