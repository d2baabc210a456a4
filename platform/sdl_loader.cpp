// The program's side of the SDL module: loading it with the functions of the
// stand-in it needs, and the window host as machine.cpp reaches it.
#include <cstdio>
#include <cstring>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine_internal.h"
#include "platform/module_loader.h"
#include "platform/monitor.h"
#include "platform/png.h"
#include "platform/sdl_module.h"
#include "platform/window/settings.h"

namespace {
const SdlModule *module = nullptr;
bool tried = false;
char why[512];

// The window when the module cannot be had: every Open says why.
struct NoWindow final : Host {
    bool Open(char *error, int errorSize) override
    {
        std::snprintf(error, static_cast<size_t>(errorSize), "%s", why);
        return false;
    }
    void Close() override {}
    void Present(const uint8_t *, const uint8_t *) override {}
    void Pump() override {}
};
}  // namespace

const SdlModule *LoadSdlModule(char *error, size_t errorSize)
{
    if (!tried) {
        tried = true;
        auto *entry = reinterpret_cast<SdlModuleEntryFunction *>(
            ModuleSymbol(sdlModuleFile, sdlModuleEntry, why, sizeof why));
        if (entry) {
            static const SdlImports imports{sdlModuleVersion,      MachineRequestAbort, KeyPush,
                                            ScreenToPixels,        WritePalettedPng,    WindowSettingsInForce,
                                            LookName,              MachineDisplayLost,  MachineDisplayIsLost};
            module = entry(&imports);
            if (!module || module->version != sdlModuleVersion) {
                module = nullptr;
                std::snprintf(why, sizeof why, "the module %s is from another build", sdlModuleFile);
            }
        }
    }
    if (!module) std::snprintf(error, errorSize, "%s", why);
    return module;
}

Host *LoadedSdlHost(void)
{
    static NoWindow none;
    char error[512];
    const SdlModule *m = LoadSdlModule(error, sizeof error);
    return m ? m->host : &none;
}
