// The recorder's own files on a POSIX system: the private folder, removed
// with async-signal-safe calls, and the fatal signals that remove them.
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

#include "record/own_files.h"
#include "record/own_files_system.h"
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

std::string DirectoryOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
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

void CatchFatalSignals(bool catching)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = catching ? OnFatalSignal : SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : fatalSignals) sigaction(sig, &action, nullptr);
}

void ForgetTempFolder(void)
{
    tempDirPath[0] = '\0';
}

bool IsPlainFile(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
