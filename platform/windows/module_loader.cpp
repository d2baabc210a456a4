// Loading the program's modules, its DLLs, from the program's own folder
// with LoadLibraryEx and an absolute path: never from the current folder or
// a search path.
#include "platform/module_loader.h"

#include <windows.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/windows/system_error.h"

namespace {
struct Loaded {
    std::string fileName;
    HMODULE handle;      // null when it could not be loaded
    std::string why;     // the reason then
};

std::mutex lock;
std::vector<Loaded> loaded;

// The module's file on Windows: NAME.dll for the NAME.so the stand-in names.
std::string DllName(const char *fileName)
{
    std::string name = fileName;
    if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) name.replace(name.size() - 3, 3, ".dll");
    return name;
}

// The path of the DLL `name` in the program's folder, with Windows' own
// separators; empty with the reason in `why` when it is not there.
std::string Find(const std::string &name, std::string *why)
{
    std::string folder = ProgramFolder();
    if (folder.empty()) {
        *why = "the program's own folder is unknown";
        return "";
    }
    std::string path = folder + "/" + name;
    for (char &c : path) {
        if (c == '/') c = '\\';
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "not in " + folder + "/";
        return "";
    }
    return path;
}

const Loaded &Load(const char *fileName)
{
    for (const Loaded &l : loaded) {
        if (l.fileName == fileName) return l;
    }
    Loaded l{fileName, nullptr, ""};
    std::string path = Find(DllName(fileName), &l.why);
    if (!path.empty()) {
        // An absolute path, and the DLLs it needs from its own folder first.
        l.handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!l.handle) l.why = path + ": " + SystemErrorText(GetLastError());
    }
    loaded.push_back(l);
    return loaded.back();
}
}  // namespace

void *ModuleSymbol(const char *fileName, const char *symbol, char *error, size_t errorSize)
{
    std::lock_guard<std::mutex> hold(lock);
    const Loaded &module = Load(fileName);
    const std::string name = DllName(fileName);
    if (!module.handle) {
        std::snprintf(error, errorSize, "the module %s is missing or broken (%s)", name.c_str(), module.why.c_str());
        return nullptr;
    }
    void *found = reinterpret_cast<void *>(GetProcAddress(module.handle, symbol));
    if (!found) {
        std::snprintf(error, errorSize, "the module %s has no %s", name.c_str(), symbol);
        return nullptr;
    }
    return found;
}

bool ModuleFile(const char *fileName, char *path, size_t pathSize, char *error, size_t errorSize)
{
    std::string why;
    const std::string name = DllName(fileName);
    std::string found = Find(name, &why);
    if (found.empty() || found.size() >= pathSize) {
        std::snprintf(error, errorSize, "the module %s is missing (%s)", name.c_str(),
                      found.empty() ? why.c_str() : "its path is too long");
        return false;
    }
    std::snprintf(path, pathSize, "%s", found.c_str());
    return true;
}
