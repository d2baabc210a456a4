// The program's own folder, as the kernel names the running file, and its
// name as the C library has it.
#include <unistd.h>

#include <cerrno>

#include <string>
#include <vector>

#include "platform/backend.h"

namespace {
std::string Find(void)
{
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) return "";
    std::string exe(path.data(), static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}
}  // namespace

const char *ProgramFolder(void)
{
    static const std::string folder = Find();
    return folder.c_str();
}

const char *ProgramName(void)
{
    return program_invocation_short_name;
}
