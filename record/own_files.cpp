// The recorder's own files and their removal: the checks' files and the
// outputs (the private folder and the fatal signals are the system's:
// record/own_files_system.h).
#include "record/own_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/shared/system_files.h"
#include "record/own_files_system.h"

namespace {
// Files and folders the checks made, removed again when a later check fails.
std::vector<std::string> madeByChecks;
}  // namespace

void RemoveEmptyMadeFiles(void)
{
    for (auto it = madeByChecks.rbegin(); it != madeByChecks.rend(); ++it) {
        struct stat st;
        if (stat(it->c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) rmdir(it->c_str());
        else if (S_ISREG(st.st_mode) && st.st_size == 0) unlink(it->c_str());
    }
}

bool CheckWritable(const std::string &option, const std::string &path, std::string *error)
{
    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        *error = option + " " + path + ": that is a folder; give a file name";
        return false;
    }
    int fd = SystemCreateFile(path.c_str(), IfThere::keep, 0666);
    if (fd < 0) {
        *error = "cannot write " + path + " (" + option + "): " + std::strerror(errno) +
                 "; choose a file in a folder you can write to";
        return false;
    }
    close(fd);
    if (!existed) madeByChecks.push_back(path);
    return true;
}

void RemoveOutput(const std::string &path, bool writtenOver)
{
    if (!IsPlainFile(path)) return;
    bool made = std::find(madeByChecks.begin(), madeByChecks.end(), path) != madeByChecks.end();
    if (made || writtenOver) unlink(path.c_str());
}

void NoteMadeFolder(const std::string &path)
{
    madeByChecks.push_back(path);
}

void RemoveWhatChecksMade(void)
{
    for (auto it = madeByChecks.rbegin(); it != madeByChecks.rend(); ++it) remove(it->c_str());
    madeByChecks.clear();
}

void ForgetOwnFiles(void)
{
    ForgetTempFolder();
    madeByChecks.clear();
}
