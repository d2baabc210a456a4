// The stand-in PC as a whole: its settings, the mode switch and what it
// clears, the trace lines, and a headless run that never touches SDL's video.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "headless_machine.h"
#include "tests/test_files.h"
#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "platform/trace_internal.h"
#include "platform/video.h"

namespace {
const char *const variables[] = {"TESSALY_DISPLAY", "TESSALY_CLOCK", "TESSALY_PACE",
                                 "TESSALY_TRACE",   "TESSALY_KEYS",  "TESSALY_FAIL_ALLOC"};

struct Environment {
    const char *display, *clock, *pace, *failAlloc;
};

// Reads the settings from exactly these variables (null: unset).
int ReadWith(const Environment &e, MachineSettings *settings, std::string *error)
{
    for (const char *name : variables) unsetenv(name);
    if (e.display) setenv("TESSALY_DISPLAY", e.display, 1);
    if (e.clock) setenv("TESSALY_CLOCK", e.clock, 1);
    if (e.pace) setenv("TESSALY_PACE", e.pace, 1);
    if (e.failAlloc) setenv("TESSALY_FAIL_ALLOC", e.failAlloc, 1);
    char text[256] = "";
    int ok = ReadMachineSettings(settings, text, sizeof text);
    *error = text;
    for (const char *name : variables) unsetenv(name);
    return ok;
}

struct Understood {
    Environment env;
    DisplayKind display;
    ClockKind clock;
    PaceKind pace;
    long failAlloc;
};

class SettingsUnderstood : public testing::TestWithParam<Understood> {};
}  // namespace

TEST_P(SettingsUnderstood, AsTheVariablesSay)
{
    const Understood &c = GetParam();
    MachineSettings settings;
    std::string error;
    ASSERT_EQ(ReadWith(c.env, &settings, &error), 1) << error;
    EXPECT_EQ(settings.display, c.display);
    EXPECT_EQ(settings.clock, c.clock);
    EXPECT_EQ(settings.pace, c.pace);
    EXPECT_EQ(settings.failAlloc, c.failAlloc);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsUnderstood,
    testing::Values(Understood{{nullptr, nullptr, nullptr, nullptr}, displayWindow, clockReal, pacePeriod, 0},
                    Understood{{"none", nullptr, nullptr, nullptr}, displayNone, clockVirtual, pacePeriod, 0},
                    Understood{{"window", "virtual", "fast", nullptr}, displayWindow, clockVirtual, paceFast, 0},
                    Understood{{"none", "real", "period", "2"}, displayNone, clockReal, pacePeriod, 2},
                    Understood{{"none", nullptr, nullptr, "2147483647"}, displayNone, clockVirtual, pacePeriod,
                               2147483647},
                    Understood{{"", "", "", ""}, displayWindow, clockReal, pacePeriod, 0}));

namespace {
struct Refused {
    Environment env;
    const char *named;   // the variable the reason names
};

class SettingsRefused : public testing::TestWithParam<Refused> {};
}  // namespace

TEST_P(SettingsRefused, WithAReasonNamingTheVariable)
{
    MachineSettings settings;
    std::string error;
    EXPECT_EQ(ReadWith(GetParam().env, &settings, &error), 0);
    EXPECT_NE(error.find(GetParam().named), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRefused,
                         testing::Values(Refused{{"headless", nullptr, nullptr, nullptr}, "TESSALY_DISPLAY"},
                                         Refused{{nullptr, "wall", nullptr, nullptr}, "TESSALY_CLOCK"},
                                         Refused{{nullptr, nullptr, "slow", nullptr}, "TESSALY_PACE"},
                                         Refused{{nullptr, nullptr, nullptr, "0"}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "-1"}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "2x"}, "TESSALY_FAIL_ALLOC"},
                                         // One strict reading: no blank or sign on either side, no wrap.
                                         Refused{{nullptr, nullptr, nullptr, " 5"}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "5 "}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "+3"}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "2147483648"}, "TESSALY_FAIL_ALLOC"},
                                         Refused{{nullptr, nullptr, nullptr, "99999999999999999999"},
                                                 "TESSALY_FAIL_ALLOC"}));

namespace {
void StartHeadless(const char *trace)
{
    StartHeadlessMachine({.clock = clockVirtual, .pace = paceFast, .traceFile = trace});
}
}  // namespace

// Mode 13h clears screen memory, mode 3 leaves it; neither touches the DAC.
// The trace names the low 8 bits of each mode as two lowercase hex digits.
TEST(VideoMode, WhatEachSwitchClearsAndTraces)
{
    ScratchFolder scratch("modes");
    std::string path = scratch.Path("modes.txt");
    StartHeadless(path.c_str());
    PaletteEntry entry = {10, 20, 30};
    SetPaletteEntry(200, &entry);
    uint8_t dacBefore[768];
    std::memcpy(dacBefore, DacBytes(), 768);

    std::memset(VideoMemory(), 0x77, screenBytes);
    SetVideoMode(0x13);
    EXPECT_EQ(BiosVideoMode(), 0x13);
    for (int i = 0; i < screenBytes; ++i) ASSERT_EQ(VideoMemory()[i], 0) << i;
    std::memset(VideoMemory(), 0x55, screenBytes);
    SetVideoMode(0x113);   // only the low 8 bits count: 13h again, cleared again
    EXPECT_EQ(VideoMemory()[12345], 0);
    std::memset(VideoMemory(), 0x55, screenBytes);
    SetVideoMode(3);
    EXPECT_EQ(BiosVideoMode(), 3);
    for (int i = 0; i < screenBytes; ++i) ASSERT_EQ(VideoMemory()[i], 0x55) << i;
    EXPECT_EQ(std::memcmp(DacBytes(), dacBefore, 768), 0);
    TraceClose();
    EXPECT_EQ(ReadWholeFile(path), "mode 13\nmode 13\nmode 03\n");
}

// A headless run switches modes, flips and waits without SDL's video ever
// being started.
TEST(Headless, NeverTouchesSdlVideo)
{
    // Even with a display at hand.
    setenv("DISPLAY", ":0", 1);
    StartHeadless(nullptr);
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    SetVideoMode(0x13);
    for (int i = 0; i < 10; ++i) {
        WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }
    WaitTicks(2);
    SetVideoMode(3);
    FreeDoubleBuffer();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_EVENTS), 0u);
}

namespace {
// One change to screen memory or the DAC between two traced retraces.
struct Change {
    const char *name;
    int offset;          // screen byte written, or -1
    uint8_t value;
    int dacEntry;        // DAC entry set to (value, value, value), or -1
};

const Change changes[] = {
    {"nothing", -1, 0, -1},
    {"the first byte", 0, 9, -1},
    {"the same again", 0, 9, -1},
    {"the first byte back", 0, 0, -1},
    {"the last byte of the first row", 319, 5, -1},
    {"the first byte of a middle row", 100 * 320, 200, -1},
    {"the last byte", 63999, 1, -1},
    {"a byte above the last change", 50 * 320 + 7, 3, -1},
    {"a DAC entry", -1, 40, 17},
    {"the DAC entry again", -1, 40, 17},
    {"the DAC entry to 0", -1, 0, 17},
    {"the last DAC entry", -1, 63, 255},
    {"a byte and a DAC entry", 12345, 77, 0},
};
}  // namespace

// Each trace line hashes screen memory and the DAC as they are at that
// moment, whatever was written to them (through the pointer or the ports)
// since the line before.
TEST(Trace, EachLineHashesTheScreenAndTheDacAsTheyAre)
{
    std::string path = testing::TempDir() + "hashes.txt";
    StartHeadless(path.c_str());
    SetVideoMode(0x13);
    std::string expected = "mode 13\n";
    char line[64];
    for (const Change &c : changes) {
        if (c.offset >= 0) VideoMemory()[c.offset] = c.value;
        if (c.dacEntry >= 0) {
            PaletteEntry entry = {c.value, c.value, c.value};
            SetPaletteEntry(static_cast<uint8_t>(c.dacEntry), &entry);
        }
        WaitRetrace();
        std::snprintf(line, sizeof line, "retrace %016llx %016llx\n",
                      static_cast<unsigned long long>(Fnv1a64(VideoMemory(), screenBytes)),
                      static_cast<unsigned long long>(Fnv1a64(DacBytes(), 768)));
        expected += line;
    }
    TraceClose();
    EXPECT_EQ(ReadWholeFile(path), expected);
}
