// The data files' side of a POSIX file system: regular files opened without
// waiting on anything else, the current folder and the XDG data folders.
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {
// `folder` and `name` joined by one slash.
std::string Join(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}
}  // namespace

FILE *FileSystemOpenRegular(const char *path)
{
    // O_NONBLOCK: a FIFO with no writer, or a device, must not hold the open
    // up; what is not a regular file is then refused before any read.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) close(fd);
    return file;
}

bool FileSystemIsRegular(const char *path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileSystemCurrentFolder(void)
{
    char here[4096];
    return getcwd(here, sizeof here) ? here : ".";
}

std::vector<std::string> FileSystemDataFolders(const std::string &programFolder)
{
    std::vector<std::string> folders;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/') folders.push_back(Join(dataHome, "tessaly"));
    else if (home && home[0] == '/') folders.push_back(Join(home, ".local/share/tessaly"));
    const char *dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t at = 0;
    while (at <= list.size()) {
        size_t colon = std::min(list.find(':', at), list.size());
        std::string dir = list.substr(at, colon - at);
        if (!dir.empty() && dir[0] == '/') folders.push_back(Join(dir, "tessaly"));
        at = colon + 1;
    }
    if (!programFolder.empty()) {
        std::string parent = programFolder.substr(0, programFolder.rfind('/'));
        folders.push_back(Join(parent.empty() ? "/" : parent, "share/tessaly"));
    }
    return folders;
}
