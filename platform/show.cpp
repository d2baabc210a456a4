// The machine's run of the show: power-on, the show, and every power cycle
// that rebuilds the PC for the timeline. The show's code is left as the
// original wrote it: a rebuild unwinds it from the stand-in's wait it is in,
// lets its code go (platform/backend.h: ShowPowerOff) and has it afresh; a
// program whose show cannot be had afresh (the page's) starts its process
// afresh instead, with the timeline's state.
#include "platform/show.h"

#include <cstdio>
#include <string>

#include "platform/backend.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/timeline_internal.h"

namespace {
[[noreturn]] void NoShow(const char *why)
{
    std::fprintf(stderr, "tessaly: %s\n", why);
    MachineExit(1);
}
}  // namespace

void MachineRun(int argumentCount)
{
    char error[512];
    const ShowProgram *show = ShowPowerOn(false, error, sizeof error);
    if (!show) NoShow(error);
    std::string why;
    const Rebuilds rebuilds = ShowCanPowerCycle()   ? Rebuilds::powerCycle
                              : ProcessCanRestart() ? Rebuilds::restart
                                                    : Rebuilds::never;
    if (!TimelineCheck(show, rebuilds, Machine()->start, Machine()->startPaused, &why)) {
        std::fprintf(stderr, "tessaly: %s\n", why.c_str());
        MachineExit(64);
    }
    while (true) {
        MachineShowStarts();
        TimelinePowerOn(show);
        try {
            show->main(argumentCount);
        } catch (const PowerCycle &) {
        }
        // The show's code has left the stack: the PC off, then on again.
        TimelinePowerOff();
        MachinePowerOff();
        ShowPowerOff();
        MachinePowerOn();
        show = ShowPowerOn(true, error, sizeof error);
        if (!show) NoShow(error);
    }
}
