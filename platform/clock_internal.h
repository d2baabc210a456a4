// The stand-in's own side of the clocks.
#pragma once
#include <cstdint>

#include "platform/machine.h"

// Starts the clock in use at time 0.
void ClockStart(ClockKind kind);

// Moves to (virtual) or sleeps until (real) the start of the next retrace.
void ClockWaitNextRetrace(void);

// Notices retraces that real time has passed (the window is shown at each).
void ClockPoll(void);
