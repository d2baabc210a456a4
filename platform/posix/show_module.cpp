// The show as a module of its own, tessaly-show.so where the program's other
// modules are (platform/module_loader.h), loaded afresh at every power-on:
// its code is dlopen'ed again, so every global of the show starts at its
// start value, and the show's code never learns that the PC was rebuilt. The program exports the stand-in's
// functions to it (it is linked with ENABLE_EXPORTS).
#include <dlfcn.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/module_loader.h"
#include "platform/show.h"

namespace {
constexpr char showModuleFile[] = "tessaly-show.so";
constexpr char showModuleEntry[] = "TessalyShow";

void *handle = nullptr;
char path[4096] = "";   // the module's, found at the first power-on, where the other modules are
}  // namespace

const ShowProgram *ShowPowerOn(bool, char *error, size_t errorSize)
{
    if (!path[0] && !ModuleFile(showModuleFile, path, sizeof path, error, errorSize)) return nullptr;
    if (!handle) {
        // A module left loaded would give the globals of its last run.
        if (dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
            std::snprintf(error, errorSize, "the show module %s stays loaded after it was let go", showModuleFile);
            return nullptr;
        }
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            std::snprintf(error, errorSize, "the show module %s is broken (%s)", showModuleFile, why ? why : path);
            return nullptr;
        }
    }
    using Entry = const ShowProgram *(*)(void);
    auto entry = reinterpret_cast<Entry>(dlsym(handle, showModuleEntry));
    const ShowProgram *show = entry ? entry() : nullptr;
    if (!show) std::snprintf(error, errorSize, "the show module %s has no %s", showModuleFile, showModuleEntry);
    return show;
}

void ShowPowerOff(void)
{
    if (!handle) return;
    dlclose(handle);
    handle = nullptr;
}

bool ShowCanPowerCycle(void)
{
    return true;
}
