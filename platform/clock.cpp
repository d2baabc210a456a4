// The retrace and tick clocks on real or virtual time.
//
// Time is counted in units of 1 / (25,175,000 x 1,193,182) s, so that both the
// retrace period (800 x 449 pixel clocks) and the tick period (65,536 timer
// clocks) are whole numbers of units and the virtual clock never drifts.
#include "platform/clock.h"

#include <algorithm>
#include <chrono>

#include "platform/audio_internal.h"
#include "platform/backend.h"
#include "platform/capture_internal.h"
#include "platform/clock_internal.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/video.h"

namespace {
constexpr uint64_t unitsPerSecond = vgaPixelClockHz * timerClockHz;
constexpr uint64_t retracePeriod = vgaClocksPerRetrace * timerClockHz;
constexpr uint64_t tickPeriod = timerClocksPerTick * vgaPixelClockHz;

ClockKind kind = clockVirtual;
uint64_t virtualNow = 0;
std::chrono::steady_clock::time_point realStart;
uint32_t tickOffset = 0;
uint64_t retracesSeen = 0;   // retraces passed and handled

uint64_t Now()
{
    if (kind == clockVirtual) return virtualNow;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - realStart).count();
    return static_cast<uint64_t>(static_cast<ClockWide>(ns) * unitsPerSecond / 1000000000ULL);
}

// Handles the retraces up to time `t`: the observer sees each one, the window
// shows the newest.
void PassRetraces(uint64_t t)
{
    uint64_t upTo = t / retracePeriod;
    if (upTo <= retracesSeen) return;
    if (RetraceObserved()) {
        while (retracesSeen < upTo) ObserveRetrace(++retracesSeen);
    }
    retracesSeen = upTo;
    if (BiosVideoMode() == 0x13) CurrentHost()->Present(VideoMemory(), DacBytes());
}

// The first real-time nanosecond at which the real clock reads `t` or more.
std::chrono::steady_clock::time_point RealTimeOf(uint64_t t)
{
    auto ns = (static_cast<ClockWide>(t) * 1000000000ULL + unitsPerSecond - 1) / unitsPerSecond;
    return realStart + std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

void MoveTo(uint64_t target)
{
    if (kind == clockVirtual) {
        virtualNow = target;
        AudioPassTime(target, unitsPerSecond);
        PassRetraces(target);
        return;
    }
    // An output fed from the program's thread (the page's) is topped up at
    // every wait, also one with nothing left to sleep (a frame that took
    // longer than its retrace), so that a stretch of slow frames does not
    // leave it dry.
    AudioPoll();
    // Sleep, waking at every retrace on the way so that the window shows each
    // one on time and its events are handled; never a busy loop.
    while (true) {
        uint64_t now = Now();
        if (now >= target) break;
        uint64_t nextRetrace = (now / retracePeriod + 1) * retracePeriod;
        SleepUntil(RealTimeOf(std::min(target, nextRetrace)));
        MachinePoll();
    }
    PassRetraces(target);
}
}  // namespace

void ClockStart(ClockKind k)
{
    kind = k;
    virtualNow = 0;
    tickOffset = 0;
    realStart = std::chrono::steady_clock::now();
    retracesSeen = 0;
}

void ClockWaitNextRetrace(void)
{
    MoveTo((Now() / retracePeriod + 1) * retracePeriod);
}

void ClockPoll(void)
{
    if (kind == clockReal) PassRetraces(Now());
}

uint16_t BiosTickLow(void)
{
    return static_cast<uint16_t>(static_cast<uint32_t>(Now() / tickPeriod) + tickOffset);
}

void WaitNextTick(void)
{
    MoveTo((Now() / tickPeriod + 1) * tickPeriod);
}

uint64_t RetraceCount(void)
{
    return Now() / retracePeriod;
}

double ClockSeconds(void)
{
    return static_cast<double>(Now()) / static_cast<double>(unitsPerSecond);
}

void SetVirtualTicksForTesting(uint32_t ticks)
{
    tickOffset = ticks - static_cast<uint32_t>(Now() / tickPeriod);
}
