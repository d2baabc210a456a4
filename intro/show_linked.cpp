// The show linked into the program (the page, the recorder, the tests'
// probes): there is one of it, so it cannot be had afresh, and the timeline
// cannot rebuild the PC (it refuses seeks backwards).
#include <cstdio>

#include "intro/show.h"
#include "platform/backend.h"

const ShowProgram *ShowPowerOn(bool again, char *error, size_t errorSize)
{
    if (!again) return IntroShow();
    std::snprintf(error, errorSize, "the show is linked into this program and cannot be started afresh");
    return nullptr;
}

void ShowPowerOff(void) {}

bool ShowCanPowerCycle(void)
{
    return false;
}
