// The show as a module of its own, tessaly-show.dll where the program's
// other modules are (platform/module_loader.h), loaded afresh at every
// power-on: its code is loaded again, so every global of the show starts at
// its start value, and the show's code never learns that the PC was rebuilt.
// The DLL imports the stand-in's functions from the program, tessaly.exe
// (linked with ENABLE_EXPORTS, which makes its import library).
#include <windows.h>

#include <cstdio>

#include "platform/backend.h"
#include "platform/module_loader.h"
#include "platform/show.h"
#include "platform/windows/system_error.h"

namespace {
constexpr char showModuleFile[] = "tessaly-show.dll";
constexpr char showModuleEntry[] = "TessalyShow";
// The file the DLL's imports name; Windows gives them this program only
// while it has this name.
constexpr char programFile[] = "tessaly.exe";

HMODULE handle = nullptr;
char path[4096] = "";   // the module's, found at the first power-on, where the other modules are
}  // namespace

const ShowProgram *ShowPowerOn(bool, char *error, size_t errorSize)
{
    if (!path[0]) {
        if (GetModuleHandleA(programFile) != GetModuleHandleA(nullptr)) {
            std::snprintf(error, errorSize, "the show module %s takes the stand-in from %s: this program must keep that name",
                          showModuleFile, programFile);
            return nullptr;
        }
        if (!ModuleFile(showModuleFile, path, sizeof path, error, errorSize)) return nullptr;
    }
    if (!handle) {
        // A module left loaded would give the globals of its last run.
        if (GetModuleHandleA(path)) {
            std::snprintf(error, errorSize, "the show module %s stays loaded after it was let go", showModuleFile);
            return nullptr;
        }
        handle = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!handle) {
            std::snprintf(error, errorSize, "the show module %s is broken (%s)", showModuleFile,
                          SystemErrorText(GetLastError()).c_str());
            return nullptr;
        }
    }
    using Entry = const ShowProgram *(*)(void);
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)(void)>(GetProcAddress(handle, showModuleEntry)));
    const ShowProgram *show = entry ? entry() : nullptr;
    if (!show) std::snprintf(error, errorSize, "the show module %s has no %s", showModuleFile, showModuleEntry);
    return show;
}

void ShowPowerOff(void)
{
    if (!handle) return;
    FreeLibrary(handle);
    handle = nullptr;
}

bool ShowCanPowerCycle(void)
{
    return true;
}
