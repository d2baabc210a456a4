// Screen memory, the BIOS mode switch, the flip and the retrace wait.
#include "platform/video.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/clock_internal.h"
#include "platform/dac.h"
#include "platform/host.h"
#include "platform/keyscript.h"
#include "platform/machine_internal.h"
#include "platform/trace.h"
#include "platform/video_internal.h"

namespace {
uint8_t screen[screenBytes];
uint8_t mode = 0x03;
long flips = 0;
bool retraceSinceFlip = false;

void TraceScreen(const char *event)
{
    if (!TraceEnabled()) return;
    TraceLine("%s %016llx %016llx", event,
              static_cast<unsigned long long>(Fnv1a64(screen, screenBytes)),
              static_cast<unsigned long long>(Fnv1a64(DacBytes(), 768)));
}
}  // namespace

void VideoStart(void)
{
    flips = 0;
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
        if (isatty(STDOUT_FILENO)) {
            std::fputs("\x1b[2J\x1b[H", stdout);
            std::fflush(stdout);
        }
    }
    mode = newMode;
}

void VideoFlipDone(void)
{
    ++flips;
    TraceScreen("flip");
    KeyScriptAfterFlip(flips);
    MachinePoll();
    // Under period pace an unpaced frame still lasts until the next retrace,
    // as it did on a PC of the time.
    if (Machine()->pace == pacePeriod && !retraceSinceFlip) ClockWaitNextRetrace();
    retraceSinceFlip = false;
}

void VgaWaitRetrace(void)
{
    MachinePoll();
    ClockWaitNextRetrace();
    retraceSinceFlip = true;
    TraceScreen("retrace");
}
