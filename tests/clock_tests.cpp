// The retrace and tick clocks, real and virtual, the waits on them and the
// pace of frames that do not wait for the retrace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_machine.h"
#include "tests/test_files.h"
#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/trace_internal.h"

namespace {
void StartMachine(ClockKind clock, PaceKind pace = pacePeriod, const char *trace = nullptr)
{
    StartHeadlessMachine({.clock = clock, .pace = pace, .traceFile = trace});
}

std::vector<uint64_t> seenRetraces;

void SeeRetrace(uint64_t retrace, void *)
{
    seenRetraces.push_back(retrace);
}
}  // namespace

TEST(VirtualClock, StartsAtZero)
{
    StartMachine(clockVirtual);
    EXPECT_EQ(RetraceCount(), 0u);
    EXPECT_EQ(ClockSeconds(), 0.0);
    EXPECT_EQ(BiosTickLow(), 0);
}

// WaitRetrace returns at the start of each retrace in turn: called right at
// the start of one (a retrace in progress), it waits for the next.
TEST(VirtualClock, EachWaitRetraceEndsAtTheNextRetrace)
{
    StartMachine(clockVirtual);
    for (uint64_t n = 1; n <= 200; ++n) {
        WaitRetrace();
        ASSERT_EQ(RetraceCount(), n);
        ASSERT_NEAR(ClockSeconds(), static_cast<double>(n) / retraceHz, 1e-9);
    }
    // 70.086 Hz: 25.175 MHz / (800 x 449).
    EXPECT_NEAR(retraceHz, 70.0863, 1e-4);
}

struct TickWait {
    uint32_t start;    // the tick count before the wait
    int16_t ticks;
    uint16_t end;      // the low word when it returns
};

class WaitTicksOnTheVirtualClock : public testing::TestWithParam<TickWait> {};

TEST_P(WaitTicksOnTheVirtualClock, EndsWhenTheLowWordHasMovedFar)
{
    const TickWait &c = GetParam();
    StartMachine(clockVirtual);
    SetVirtualTicksForTesting(c.start);
    ASSERT_EQ(BiosTickLow(), static_cast<uint16_t>(c.start));
    WaitTicks(c.ticks);
    EXPECT_EQ(BiosTickLow(), c.end);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaitTicksOnTheVirtualClock,
                         testing::Values(TickWait{0xFFF0, 20, 0x0004},      // across the 16-bit wrap
                                         TickWait{0x1FFF0, 20, 0x0004},     // only the low word counts
                                         TickWait{0xFFFF, 1, 0x0000}, TickWait{100, 20, 120},
                                         TickWait{100, 1, 101}, TickWait{100, 0, 100},   // at once
                                         TickWait{100, -5, 100}, TickWait{0, 18, 18}));

// The tick clock runs at 1,193,182 / 65,536 Hz against the retrace clock, and
// every retrace on the way is seen by an observer, in order.
TEST(VirtualClock, TwentyTicksPassSeventySixRetraces)
{
    StartMachine(clockVirtual);
    seenRetraces.clear();
    SetRetraceObserver(SeeRetrace, nullptr);
    WaitTicks(20);
    SetRetraceObserver(nullptr, nullptr);
    EXPECT_NEAR(ClockSeconds(), 20.0 / tickHz, 1e-9);   // from 0, a tick boundary
    // 20 / 18.2065 s x 70.086 Hz = 76.99 retraces.
    ASSERT_EQ(seenRetraces.size(), 76u);
    for (size_t i = 0; i < seenRetraces.size(); ++i) ASSERT_EQ(seenRetraces[i], i + 1);
    EXPECT_EQ(RetraceCount(), 76u);
}

struct PaceCase {
    PaceKind pace;
    bool waitRetrace;    // WaitRetrace before each flip
    uint64_t retraces;   // after 10 frames
};

class FramePace : public testing::TestWithParam<PaceCase> {};

// A flip with no WaitRetrace since the previous flip lasts one retrace under
// period pace and nothing under fast pace; a paced frame lasts one retrace
// under both.
TEST_P(FramePace, RetracesPassedByTenFrames)
{
    const PaceCase &c = GetParam();
    StartMachine(clockVirtual, c.pace);
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    FlipToScreen(doubleBufferPixels);   // start-up's frame
    uint64_t start = RetraceCount();
    for (int frame = 0; frame < 10; ++frame) {
        if (c.waitRetrace) WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }
    EXPECT_EQ(RetraceCount() - start, c.retraces);
    FreeDoubleBuffer();
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePace,
                         testing::Values(PaceCase{pacePeriod, false, 10}, PaceCase{paceFast, false, 0},
                                         PaceCase{pacePeriod, true, 10}, PaceCase{paceFast, true, 10}));

namespace {
// A run of frames, some paced, some not, with palette changes between them.
std::string TraceOfFrames(PaceKind pace, const std::string &path, uint64_t *retraces)
{
    StartMachine(clockVirtual, pace, path.c_str());
    PaletteEntry black = {0, 0, 0};
    for (int i = 0; i < 256; ++i) SetPaletteEntry(static_cast<int16_t>(i), &black);
    EXPECT_EQ(CreateDoubleBuffer(200), 1);
    SetVideoMode(0x13);
    FlipToScreen(doubleBufferPixels);
    uint64_t start = RetraceCount();
    for (int frame = 0; frame < 12; ++frame) {
        doubleBufferPixels[frame * 321] = static_cast<uint8_t>(frame + 1);
        PaletteEntry entry = {static_cast<uint8_t>(frame), 0, 0};
        SetPaletteEntry(static_cast<int16_t>(frame), &entry);
        if (frame % 3 != 0) WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }
    *retraces = RetraceCount() - start;
    SetVideoMode(3);
    FreeDoubleBuffer();
    TraceClose();
    return ReadWholeFile(path);
}
}  // namespace

TEST(FramePace, ChangesTimingButNeverTheTrace)
{
    ScratchFolder scratch("pace");
    std::string dir = scratch.Path() + "/";
    uint64_t periodRetraces = 0, fastRetraces = 0;
    std::string period = TraceOfFrames(pacePeriod, dir + "pace_period.txt", &periodRetraces);
    std::string fast = TraceOfFrames(paceFast, dir + "pace_fast.txt", &fastRetraces);
    EXPECT_EQ(period, fast);
    EXPECT_NE(period.find("retrace "), std::string::npos);
    EXPECT_EQ(periodRetraces, 12u);
    EXPECT_EQ(fastRetraces, 8u);
}

// On the real clock the waits sleep until their boundary: they never return
// before it. (Only lower bounds: how late they wake is up to the host.)
TEST(RealClock, WaitRetraceNeverReturnsBeforeTheRetrace)
{
    StartMachine(clockReal);
    for (int i = 0; i < 5; ++i) {
        uint64_t before = RetraceCount();
        WaitRetrace();
        uint64_t after = RetraceCount();
        EXPECT_GE(after, before + 1);
        EXPECT_GE(ClockSeconds() * retraceHz, static_cast<double>(before + 1) - 1e-9);
    }
}

TEST(RealClock, WaitTicksLastsUntilTheTicksHavePassed)
{
    StartMachine(clockReal);
    uint16_t start = BiosTickLow();
    double startSeconds = ClockSeconds();
    WaitTicks(2);
    EXPECT_GE(static_cast<uint16_t>(BiosTickLow() - start), 2);
    // Two tick boundaries passed: at least one whole tick of time.
    EXPECT_GE(ClockSeconds() - startSeconds, 1.0 / tickHz);
}
