// DOS file presence tests and data files on the host's file system, read
// from the data folder the program's search chose.
#include "platform/files.h"

#include "platform/timeline_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/backend.h"

namespace {
// The data folder once chosen; before that, names are opened as they are.
struct DataFolder {
    bool chosen = false;
    std::string program;
    std::string folder;         // empty: the current folder, by bare names
    std::string whereSaid;      // the end of a missing file's line: " in the data folder ... (...)"
    std::set<std::string> said; // the names said missing
} data;

// `folder` and `name` joined by one slash.
std::string Join(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// `folder` without the slashes at its end (the root stays "/").
std::string Trimmed(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool HoldsAny(const std::string &folder, const char *const *names, int count)
{
    for (int i = 0; i < count; ++i) {
        struct stat st;
        if (stat(Join(folder, names[i]).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
}

FILE *OpenRegularFile(const char *path)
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
}  // namespace

FILE *FileOpenForReading(const char *name)
{
    if (!data.chosen || std::strchr(name, '/')) {
        FILE *file = OpenRegularFile(name);
        if (file) TimelineFileOpened(name);
        return file;
    }
    FILE *file = OpenRegularFile(data.folder.empty() ? name : Join(data.folder, name).c_str());
    if (file) TimelineFileOpened(name);
    if (!file && data.said.insert(name).second) {
        std::fprintf(stderr, "%s: cannot open %s%s\n", data.program.c_str(), name, data.whereSaid.c_str());
    }
    return file;
}

int FileCanOpen(const char *name)
{
    FILE *file = FileOpenForReading(name);
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

std::vector<std::string> DataSearchFolders(void)
{
    std::vector<std::string> folders;
    auto add = [&folders](const std::string &folder) {
        std::string f = Trimmed(folder);
        if (std::find(folders.begin(), folders.end(), f) == folders.end()) folders.push_back(f);
    };
    char here[4096];
    add(getcwd(here, sizeof here) ? here : ".");
    const std::string program = ProgramFolder();
    if (!program.empty()) add(Join(program, "data"));
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    if (dataHome && dataHome[0] == '/') add(Join(dataHome, "tessaly"));
    else if (home && home[0] == '/') add(Join(home, ".local/share/tessaly"));
    const char *dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t at = 0;
    while (at <= list.size()) {
        size_t colon = std::min(list.find(':', at), list.size());
        std::string dir = list.substr(at, colon - at);
        if (!dir.empty() && dir[0] == '/') add(Join(dir, "tessaly"));
        at = colon + 1;
    }
    if (!program.empty()) {
        std::string parent = program.substr(0, program.rfind('/'));
        add(Join(parent.empty() ? "/" : parent, "share/tessaly"));
    }
    return folders;
}

void DataFolderChoose(const char *program, const char *const *names, int count, const char *fixed,
                      const char *fixedBy)
{
    data = DataFolder{};
    data.chosen = true;
    data.program = program;
    if (fixed) {
        data.folder = fixed;
        data.whereSaid = std::string(" in the data folder ") + fixed + " (given by " + fixedBy + ")";
        return;
    }
    const std::vector<std::string> folders = DataSearchFolders();
    std::string searched;
    for (size_t i = 0; i < folders.size(); ++i) {
        searched += (i == 0 ? "" : ", ") + folders[i];
        if (!HoldsAny(i == 0 ? "." : folders[i], names, count)) continue;
        if (i > 0) data.folder = folders[i];
        data.whereSaid = " in the data folder " + folders[i] + " (searched in order: " + searched +
                         "; the first holding any of the data files)";
        return;
    }
    data.whereSaid = ": no data folder (searched in order: " + searched + "; none holds any of the data files)";
}
