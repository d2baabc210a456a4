// The recorder's own files and their removal.
#include "record/own_files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "record/process.h"

namespace {
// The video's own files (its stretches, its music, the WAV a video without
// --wav needs) go into one private folder made beside the video: they add up
// to the size of the video, so they belong on the disk chosen for it, not in
// a /tmp that may be small or held in memory. It is removed on every end the
// process sees: the show's end, a stop by a signal, a failure before the
// show, and a crash. Only SIGKILL leaves it.
char tempDirPath[4096] = "";
int tempDirFd = -1;

// Files and folders the checks made, removed again when a later check fails.
std::vector<std::string> madeByChecks;

std::string DirectoryOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// The files the checks made that are still empty, and the folders still
// empty: nothing of a recording that ended before writing them. Only
// async-signal-safe calls.
void RemoveEmptyMadeFiles()
{
    for (auto it = madeByChecks.rbegin(); it != madeByChecks.rend(); ++it) {
        struct stat st;
        if (stat(it->c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) rmdir(it->c_str());
        else if (S_ISREG(st.st_mode) && st.st_size == 0) unlink(it->c_str());
    }
}

// A crash of the recorder's own, or a signal before the stand-in handles
// signals: the programs it started are ended and its files removed, then the
// signal ends the process as it would have.
void OnFatalSignal(int sig)
{
    EndProgramsFromSignal();
    RemoveTempFolder();
    RemoveEmptyMadeFiles();
    signal(sig, SIG_DFL);
    raise(sig);
}

const int fatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

bool MakeTempFolder(const std::string &video, std::string *error)
{
    std::string pattern = DirectoryOf(video) + "/.tessaly-record-XXXXXX";
    if (pattern.size() >= sizeof tempDirPath) {
        *error = "--video " + video + ": the folder's name is too long";
        return false;
    }
    std::memcpy(tempDirPath, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(tempDirPath)) {
        *error = "cannot make a folder for the video's own files in " + DirectoryOf(video) + ": " +
                 std::strerror(errno);
        tempDirPath[0] = '\0';
        return false;
    }
    tempDirFd = open(tempDirPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return true;
}

const char *TempFolder(void)
{
    return tempDirPath;
}

void RemoveTempFolder(void)
{
    if (tempDirPath[0] == '\0') return;
    if (tempDirFd >= 0) {
        alignas(8) char entries[4096];
        bool removed = true;
        while (removed) {
            removed = false;
            lseek(tempDirFd, 0, SEEK_SET);
            long n = syscall(SYS_getdents64, tempDirFd, entries, sizeof entries);
            for (long at = 0; at < n;) {
                const auto *e = reinterpret_cast<const struct dirent64 *>(entries + at);
                const char *name = e->d_name;
                bool dots = name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
                if (!dots && unlinkat(tempDirFd, name, 0) == 0) removed = true;
                at += e->d_reclen;
            }
        }
        close(tempDirFd);
        tempDirFd = -1;
    }
    rmdir(tempDirPath);
    tempDirPath[0] = '\0';
}

bool CheckWritable(const std::string &option, const std::string &path, std::string *error)
{
    struct stat st;
    bool existed = stat(path.c_str(), &st) == 0;
    if (existed && S_ISDIR(st.st_mode)) {
        *error = option + " " + path + ": that is a folder; give a file name";
        return false;
    }
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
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
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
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

void CatchFatalSignals(bool catching)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = catching ? OnFatalSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals) sigaction(sig, &action, nullptr);
}

void ForgetOwnFiles(void)
{
    tempDirPath[0] = '\0';
    madeByChecks.clear();
}
