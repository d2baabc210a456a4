// The retrace and tick clocks on real or virtual time.
//
// Time is counted in units of 1 / (25,175,000 x 1,193,182) s, so that both the
// retrace period (800 x 449 pixel clocks) and the tick period (65,536 timer
// clocks) are whole numbers of units and the virtual clock never drifts.
//
// The time is the show's: it starts at 0 at every power-on, stands still
// while the timeline holds it (paused), and runs at a fraction of real time in
// slow motion. Every move passes the retraces on the way one at a time, so
// that the timeline can stop the show at any of them.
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
#include "platform/timeline_internal.h"
#include "platform/video.h"

namespace {
constexpr uint64_t unitsPerSecond = clockUnitsPerSecond;
constexpr uint64_t retracePeriod = clockUnitsPerRetrace;
constexpr uint64_t tickPeriod = timerClocksPerTick * vgaPixelClockHz;

using Steady = std::chrono::steady_clock;

ClockKind kind = clockVirtual;   // the settings'
bool replaying = false;          // virtual whatever the settings say
uint64_t virtualNow = 0;
// The real clock: the show's time `realBase` at the moment `realBaseTime`,
// moving at 1 / speedDivisor of real time, or standing while held.
uint64_t realBase = 0;
Steady::time_point realBaseTime;
int speedDivisor = 1;
bool held = false;
uint32_t tickOffset = 0;
uint64_t retracesSeen = 0;   // retraces passed and handled

bool Virtual()
{
    return kind == clockVirtual || replaying;
}

uint64_t Now()
{
    if (Virtual()) return virtualNow;
    if (held) return realBase;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - realBaseTime).count();
    if (ns < 0) ns = 0;
    return realBase + static_cast<uint64_t>(static_cast<ClockWide>(ns) * unitsPerSecond /
                                            (1000000000ULL * static_cast<unsigned>(speedDivisor)));
}

// The real clock goes on from the time `units`, now.
void Rebase(uint64_t units)
{
    realBase = units;
    realBaseTime = Steady::now();
}

// Handles the retraces up to time `t` one at a time: the timeline counts
// each one (and may stop the show at any), the observer sees each one that is
// not muted, and the window shows the newest.
void PassRetraces(uint64_t t)
{
    uint64_t upTo = t / retracePeriod;
    if (upTo <= retracesSeen) return;
    while (retracesSeen < upTo) {
        ++retracesSeen;
        // The timeline first, so that the observer finds this retrace's frame
        // in TimelineState; it sees the frame a replay reaches here, and the
        // one a seek from here leaves.
        bool muted = TimelineMuted();
        TimelineRetrace(retracesSeen);
        if (!(muted && TimelineMuted()) && RetraceObserved()) ObserveRetrace(retracesSeen);
        // The timeline may have held the show, or rebuilt the clock's time.
        upTo = std::min(upTo, Now() / retracePeriod);
    }
    if (!TimelineMuted() && BiosVideoMode() == 0x13) CurrentHost()->Present(VideoMemory(), DacBytes());
}

// The first real-time nanosecond at which the real clock reads `t` or more.
Steady::time_point RealTimeOf(uint64_t t)
{
    if (t <= realBase) return realBaseTime;
    auto ns = (static_cast<ClockWide>(t - realBase) * 1000000000ULL * static_cast<unsigned>(speedDivisor) +
               unitsPerSecond - 1) /
              unitsPerSecond;
    return realBaseTime + std::chrono::nanoseconds(static_cast<int64_t>(ns));
}

void MoveTo(uint64_t target)
{
    while (true) {
        uint64_t now = Now();
        if (now >= target) break;
        uint64_t next = std::min(target, (now / retracePeriod + 1) * retracePeriod);
        if (Virtual()) {
            virtualNow = next;
        } else {
            // An output fed from the program's thread (the page's) is topped
            // up at every wait, also one with nothing left to sleep (a frame
            // that took longer than its retrace), so that a stretch of slow
            // frames does not leave it dry. Sleep, waking at every retrace on
            // the way so that the window shows each one on time and its
            // events are handled; never a busy loop.
            AudioPoll();
            SleepUntil(RealTimeOf(next));
            MachinePoll();
        }
        uint64_t reached = Now();
        AudioPassTime(reached, unitsPerSecond);
        PassRetraces(reached);
    }
}
}  // namespace

void ClockStart(ClockKind k)
{
    kind = k;
    virtualNow = 0;
    tickOffset = 0;
    replaying = false;
    held = false;
    speedDivisor = 1;
    Rebase(0);
    retracesSeen = 0;
}

void ClockPowerOn(void)
{
    virtualNow = 0;
    tickOffset = 0;
    retracesSeen = 0;
    replaying = true;
    // A power cycle from a pause (a resume and a seek back handled together)
    // leaves the hold behind: the rebuilt PC's time is not held.
    held = false;
    Rebase(0);
}

void ClockReplay(bool replay)
{
    if (replay == replaying) return;
    if (replay) virtualNow = Now();
    replaying = replay;
    if (!replay) Rebase(virtualNow);
}

void ClockHold(bool hold)
{
    if (hold == held) return;
    // The show's time stands at the last retrace passed, where the timeline
    // holds it, however late the thread came to it (a page's timers slowed
    // in a hidden tab): it goes on from that retrace.
    if (hold) Rebase(std::min(Now(), retracesSeen * retracePeriod));
    held = hold;
    if (!hold) Rebase(realBase);
}

void ClockSetSpeed(int divisor)
{
    Rebase(Now());
    speedDivisor = divisor;
}

void ClockWaitNextRetrace(void)
{
    MoveTo((Now() / retracePeriod + 1) * retracePeriod);
}

void ClockPoll(void)
{
    if (Virtual()) return;
    uint64_t now = Now();
    AudioPassTime(now, unitsPerSecond);
    PassRetraces(now);
}

uint64_t ClockUnits(void)
{
    return Now();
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
