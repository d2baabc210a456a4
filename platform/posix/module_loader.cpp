// Loading the program's shared modules from the program's own folder, or an
// install's private library folder beside it.
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {
struct Loaded {
    std::string fileName;
    void *handle;        // null when it could not be loaded
    std::string why;     // the reason then
};

std::mutex lock;
std::vector<Loaded> loaded;

// The folders a module is looked for in, in order: the program's own (the
// build tree, or a copy with its modules beside it), then ../lib/tessaly/
// from it (an install: bin/ beside lib/tessaly/). Empty when the program's
// folder is unknown.
std::vector<std::string> ModuleFolders(void)
{
    const std::string own = ProgramFolder();
    if (own.empty()) return {};
    if (own == "/") return {"/", "/lib/tessaly/"};
    return {own + "/", own.substr(0, own.rfind('/')) + "/lib/tessaly/"};
}

// The path of the module `fileName` in the first folder that has it; empty
// with the reason in `why` when none does.
std::string Find(const char *fileName, std::string *why)
{
    std::vector<std::string> folders = ModuleFolders();
    if (folders.empty()) {
        *why = "the program's own folder is unknown (no /proc/self/exe)";
        return "";
    }
    for (const std::string &folder : folders) {
        std::string path = folder + fileName;
        if (access(path.c_str(), F_OK) == 0) return path;
    }
    *why = "not in " + folders[0];
    for (size_t i = 1; i < folders.size(); ++i) *why += (i + 1 == folders.size() ? " or " : ", ") + folders[i];
    return "";
}

const Loaded &Load(const char *fileName)
{
    for (const Loaded &l : loaded) {
        if (l.fileName == fileName) return l;
    }
    Loaded l{fileName, nullptr, ""};
    // The first folder with the file in it is the one loaded from; a broken
    // file there is not passed over for another.
    std::string path = Find(fileName, &l.why);
    if (!path.empty()) {
        // An absolute path: dlopen does no search of its own.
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

bool ModuleFile(const char *fileName, char *path, size_t pathSize, char *error, size_t errorSize)
{
    std::string why;
    std::string found = Find(fileName, &why);
    if (found.empty() || found.size() >= pathSize) {
        std::snprintf(error, errorSize, "the module %s is missing (%s)", fileName,
                      found.empty() ? why.c_str() : "its path is too long");
        return false;
    }
    std::snprintf(path, pathSize, "%s", found.c_str());
    return true;
}
