// The stand-in's own side of the clocks.
#pragma once
#include <cstdint>

#include "platform/clock.h"
#include "platform/machine.h"

// Starts the clock in use at time 0.
void ClockStart(ClockKind kind);

// At a power-on after the first: time 0 again, on the virtual clock.
void ClockPowerOn(void);

// While `replay`, the clock is virtual whatever the settings say (the
// timeline rebuilds the PC at full speed); after it, the settings' clock goes
// on from where the virtual one stands.
void ClockReplay(bool replay);

// Holds the show's time at the last retrace passed (paused), or lets it go on
// from there.
void ClockHold(bool hold);

// The real clock runs at 1 / `divisor` of real time (1, 2 or 4).
void ClockSetSpeed(int divisor);

// Moves to (virtual) or sleeps until (real) the start of the next retrace.
void ClockWaitNextRetrace(void);

// Notices retraces that real time has passed (the window is shown at each).
void ClockPoll(void);

// The show's time now, in clock units: 1 / (25,175,000 x 1,193,182) s.
uint64_t ClockUnits(void);
constexpr uint64_t clockUnitsPerSecond = vgaPixelClockHz * timerClockHz;
constexpr uint64_t clockUnitsPerRetrace = vgaClocksPerRetrace * timerClockHz;
