// The SDL module's own side: its entry point, and the program's functions
// that the window's parts call, forwarded to the program through SdlImports.
// Built into tessaly-sdl.so only.
#include "platform/sdl/sdl_module.h"

#include <cstdlib>

#include "platform/backend.h"
#include "platform/keyboard.h"
#include "platform/machine_internal.h"

namespace {
SdlImports imports;
}  // namespace

void MachineRequestAbort(int signal)
{
    imports.machineRequestAbort(signal);
}

void KeyPush(unsigned char c)
{
    imports.keyPush(c);
}

void MachineDisplayLost(const char *line)
{
    imports.machineDisplayLost(line);
    std::_Exit(1);   // not reached: the machine's end does not return
}

bool MachineDisplayIsLost(void)
{
    return imports.machineDisplayIsLost();
}

void ProcessIgnoreBrokenPipes(void)
{
    imports.processIgnoreBrokenPipes();
}

void TimelineDo(TimelineAction action, long value)
{
    imports.timelineDo(action, value);
}

void TimelineState(TimelineView *view)
{
    imports.timelineState(view);
}

const WindowSettings &WindowSettingsInForce(void)
{
    return *imports.windowSettings;
}

extern "C" __attribute__((visibility("default"))) const SdlModule *TessalySdlModule(const SdlImports *from)
{
    if (!from || from->version != sdlModuleVersion) return nullptr;
    imports = *from;
    static SdlModule module;
    module = SdlModule{sdlModuleVersion, SdlHost(), SdlAudioDevice()};
    return &module;
}
