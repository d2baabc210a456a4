// The show as a module of its own, tessaly-show.so beside the program,
// loaded afresh at every power-on: its code is dlopen'ed again, so every
// global of the show starts at its start value, and the show's code never
// learns that the PC was rebuilt. The program exports the stand-in's
// functions to it (it is linked with ENABLE_EXPORTS).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/show.h"

namespace {
constexpr char showModuleFile[] = "tessaly-show.so";
constexpr char showModuleEntry[] = "TessalyShow";

void *handle = nullptr;
std::string path;   // the module's, found at the first power-on

// The module beside the program (found from /proc/self/exe, never from the
// current folder or a search path); empty when the kernel does not say.
std::string ModulePath()
{
    std::vector<char> exe(4096);
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size());
    if (n <= 0 || static_cast<size_t>(n) >= exe.size()) return "";
    std::string file(exe.data(), static_cast<size_t>(n));
    size_t slash = file.rfind('/');
    return slash == std::string::npos ? "" : file.substr(0, slash + 1) + showModuleFile;
}
}  // namespace

const ShowProgram *ShowPowerOn(bool, char *error, size_t errorSize)
{
    if (path.empty()) path = ModulePath();
    if (path.empty()) {
        std::snprintf(error, errorSize, "the program's own folder is unknown (no /proc/self/exe)");
        return nullptr;
    }
    if (!handle) {
        // A module left loaded would give the globals of its last run.
        if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD)) {
            std::snprintf(error, errorSize, "the show module %s stays loaded after it was let go", showModuleFile);
            return nullptr;
        }
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char *why = dlerror();
            std::snprintf(error, errorSize, "the show module %s is missing or broken (%s)", showModuleFile,
                          why ? why : path.c_str());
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
