// Loading the program's shared modules from the program's own folder.
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {
struct Loaded {
    std::string fileName;
    void *handle;        // null when it could not be loaded
    std::string why;     // the reason then
};

std::mutex lock;
std::vector<Loaded> loaded;

// The folder this program's file is in, with a trailing slash; empty when
// the kernel does not say.
std::string ProgramFolder(void)
{
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
    std::string exe(path.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? "" : exe.substr(0, slash + 1);
}

const Loaded &Load(const char *fileName)
{
    for (const Loaded &l : loaded) {
        if (l.fileName == fileName) return l;
    }
    Loaded l{fileName, nullptr, ""};
    std::string folder = ProgramFolder();
    if (folder.empty()) {
        l.why = "the program's own folder is unknown (no /proc/self/exe)";
    } else {
        // An absolute path: dlopen does no search of its own.
        std::string path = folder + fileName;
        l.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) {
            const char *why = dlerror();
            l.why = why ? why : path + ": cannot be loaded";
        }
    }
    loaded.push_back(l);
    return loaded.back();
}
}  // namespace

void *ModuleSymbol(const char *fileName, const char *symbol, char *error, size_t errorSize)
{
    std::lock_guard<std::mutex> hold(lock);
    const Loaded &module = Load(fileName);
    if (!module.handle) {
        std::snprintf(error, errorSize, "the module %s is missing or broken (%s)", fileName, module.why.c_str());
        return nullptr;
    }
    dlerror();
    void *found = dlsym(module.handle, symbol);
    if (!found) {
        std::snprintf(error, errorSize, "the module %s has no %s", fileName, symbol);
        return nullptr;
    }
    return found;
}
