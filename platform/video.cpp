// Screen memory, the BIOS mode switch, the flip and the retrace wait.
#include "platform/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/clock_internal.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/timeline_internal.h"
#include "platform/trace.h"
#include "platform/video_internal.h"

namespace {
uint8_t screen[screenBytes];
uint8_t mode = 0x03;
bool retraceSinceFlip = false;

// What the last trace line was hashed over, and the hashes. FNV-1a runs from
// the first byte to the last, so the hash of the rows above each row is kept:
// a new hash starts again at the first row that differs from the copy, and a
// screen and a DAC that are as they were keep their hashes. (The program
// writes screen memory through its pointer, so only the bytes themselves can
// tell what changed.)
struct TracedState {
    bool hashed = false;
    uint8_t screen[screenBytes];
    uint64_t aboveRow[screenHeight + 1];   // aboveRow[r]: the hash of rows 0 to r - 1
    uint8_t dac[dacBytes];
    uint64_t dacHash;
};
TracedState traced;

uint64_t ScreenHash(void)
{
    int row = 0;
    if (traced.hashed) {
        while (row < screenHeight &&
               std::memcmp(screen + row * screenWidth, traced.screen + row * screenWidth, screenWidth) == 0)
            ++row;
    } else {
        traced.aboveRow[0] = fnv1a64Start;
    }
    for (int r = row; r < screenHeight; ++r) {
        const uint8_t *bytes = screen + r * screenWidth;
        traced.aboveRow[r + 1] = Fnv1a64On(traced.aboveRow[r], bytes, screenWidth);
        std::memcpy(traced.screen + r * screenWidth, bytes, screenWidth);
    }
    return traced.aboveRow[screenHeight];
}

uint64_t DacHash(void)
{
    if (!traced.hashed || std::memcmp(DacBytes(), traced.dac, sizeof traced.dac) != 0) {
        std::memcpy(traced.dac, DacBytes(), sizeof traced.dac);
        traced.dacHash = Fnv1a64(traced.dac, sizeof traced.dac);
    }
    return traced.dacHash;
}

void TraceScreen(const char *event)
{
    if (!TraceEnabled()) return;
    uint64_t screenHash = ScreenHash();
    uint64_t dacHash = DacHash();
    traced.hashed = true;
    TraceLine("%s %016llx %016llx", event, static_cast<unsigned long long>(screenHash),
              static_cast<unsigned long long>(dacHash));
}
}  // namespace

void VideoStart(void)
{
    retraceSinceFlip = false;
}

void VideoPowerOn(void)
{
    std::memset(screen, 0, sizeof screen);
    // The window stays open: the show's own switch to mode 13h finds it so.
    mode = 0x03;
    retraceSinceFlip = false;
}

uint8_t *VideoMemory(void)
{
    return screen;
}

uint8_t BiosVideoMode(void)
{
    return mode;
}

void BiosSetVideoMode(uint8_t newMode)
{
    TimelineModeSet(newMode);
    std::fflush(stdout);
    TraceLine("mode %02x", newMode);
    if (newMode == 0x13) {
        std::memset(screen, 0, sizeof screen);
        char error[256] = "";
        if (mode != 0x13 && !CurrentHost()->Open(error, sizeof error)) {
            std::fprintf(stderr, "tessaly: cannot open a window: %s. To play without one, set TESSALY_DISPLAY=none.\n",
                         error);
            MachineRunAbortHandler();
            MachineExit(1);
        }
    } else {
        CurrentHost()->Close();
        // Text mode clears the text screen; only a terminal has one.
        if (!TimelineMuted()) ConsoleClearScreen();
    }
    mode = newMode;
}

void VideoFlipDone(void)
{
    TraceScreen("flip");
    TimelineAfterFlip(retraceSinceFlip);
    MachinePoll();
    // Under period pace an unpaced frame still lasts until the next retrace,
    // as it did on a PC of the time.
    if (Machine()->pace == pacePeriod && !retraceSinceFlip) ClockWaitNextRetrace();
    retraceSinceFlip = false;
}

void VgaWaitRetrace(void)
{
    TimelineRetraceWait();
    MachinePoll();
    ClockWaitNextRetrace();
    retraceSinceFlip = true;
    TraceScreen("retrace");
}
