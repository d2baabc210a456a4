// The program's own folder and name, as Windows names the running file.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend.h"

namespace {
// The program's file: its full path with '/' between the folders.
std::string File(void)
{
    std::vector<char> path(MAX_PATH);
    while (true) {
        // A path that fits returns its length without the terminator, so less than the buffer's
        // size; a return equal to the size means it was cut short.
        DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return "";
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        // Doubling from 260 reaches 33280 on the eighth try, and the search gives up if even that
        // is too small.
        if (path.size() >= 32768) return "";
        path.resize(path.size() * 2);
    }
    std::string exe(path.begin(), path.end());
    for (char &c : exe) {
        if (c == '\\') c = '/';
    }
    return exe;
}
}  // namespace

const char *ProgramFolder(void)
{
    // Worked out once, so the returned pointer stays good between calls; empty when the path is
    // unknown.
    static const std::string folder = [] {
        std::string exe = File();
        size_t slash = exe.rfind('/');
        return slash == std::string::npos ? std::string() : exe.substr(0, slash);
    }();
    return folder.c_str();
}

const char *ProgramName(void)
{
    static const std::string name = [] {
        std::string exe = File();
        // With no slash, npos + 1 wraps to 0 and the whole string is kept.
        exe = exe.substr(exe.rfind('/') + 1);
        if (exe.size() > 4 && _stricmp(exe.c_str() + exe.size() - 4, ".exe") == 0) exe.resize(exe.size() - 4);
        return exe.empty() ? std::string("tessaly") : exe;
    }();
    return name.c_str();
}
