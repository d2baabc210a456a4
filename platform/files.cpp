// DOS file presence tests and data files on the host's file system, read
// from the data folder the program's search chose.
#include "platform/files.h"

#include "platform/timeline_internal.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/backend.h"
#include "platform/file_system.h"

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
        if (FileSystemIsRegular(Join(folder, names[i]).c_str())) return true;
    }
    return false;
}
}  // namespace

FILE *FileOpenForReading(const char *name)
{
    if (!data.chosen || std::strchr(name, '/')) {
        FILE *file = FileSystemOpenRegular(name);
        if (file) TimelineFileOpened(name);
        return file;
    }
    FILE *file = FileSystemOpenRegular(data.folder.empty() ? name : Join(data.folder, name).c_str());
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
    add(FileSystemCurrentFolder());
    const std::string program = ProgramFolder();
    if (!program.empty()) add(Join(program, "data"));
    for (const std::string &folder : FileSystemDataFolders(program)) add(folder);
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
