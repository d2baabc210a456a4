// The PC's clocks: the VGA retrace (70.086 Hz) and the BIOS timer tick
// (18.2065 Hz), on real or virtual time.
#pragma once
#include <cstdint>

// The VGA's pixel clock and the pixel clocks of one frame (800 x 449): a
// retrace every 359,200 / 25,175,000 s.
constexpr uint64_t vgaPixelClockHz = 25175000;
constexpr uint64_t vgaClocksPerRetrace = 800ULL * 449ULL;

// The BIOS timer: 1,193,182 Hz, one tick every 65,536 clocks.
constexpr uint64_t timerClockHz = 1193182;
constexpr uint64_t timerClocksPerTick = 65536;

// The two rates: 25.175 MHz / (800 x 449) and 1,193,182 / 65,536.
constexpr double retraceHz = static_cast<double>(vgaPixelClockHz) / static_cast<double>(vgaClocksPerRetrace);
constexpr double tickHz = static_cast<double>(timerClockHz) / static_cast<double>(timerClocksPerTick);

// An unsigned 128-bit integer for products of clock counts and rates that
// overflow 64 bits (GCC and clang have one; ISO C++ does not).
__extension__ typedef unsigned __int128 ClockWide;

// The sound frames at `rateHz` in `units` of a clock that counts
// `unitsPerSecond`, rounded down: every audio output counts its frames so.
inline uint64_t FramesInClockUnits(uint64_t units, uint64_t rateHz, uint64_t unitsPerSecond)
{
    return static_cast<uint64_t>(static_cast<ClockWide>(units) * rateHz / unitsPerSecond);
}

// The low word of the BIOS tick count at 0040h:006Ch.
uint16_t BiosTickLow(void);

// Sleeps (real clock) or moves the virtual clock to the next tick boundary.
void WaitNextTick(void);

// Retraces begun since the clock started (the virtual clock's frame count).
uint64_t RetraceCount(void);

// Seconds since the clock started, on the clock in use.
double ClockSeconds(void);

// Tests only: moves the virtual clock so that the tick count reads `ticks`.
void SetVirtualTicksForTesting(uint32_t ticks);
