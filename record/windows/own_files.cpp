// The recorder's own files on Windows: no private folder (it holds a
// video's files, and this build makes no video), and the fatal signals the C
// library raises (a crash, abort(), Ctrl+C before the stand-in takes the
// console's events) remove what the checks made.
#include <csignal>
#include <sys/stat.h>

#include "record/own_files.h"
#include "record/own_files_system.h"

namespace {
void OnFatalSignal(int sig)
{
    RemoveEmptyMadeFiles();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

const int fatalSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGTERM};
}  // namespace

bool MakeTempFolder(const std::string &, std::string *error)
{
    *error = "the Windows build of tessaly-record makes no video";
    return false;
}

const char *TempFolder(void)
{
    return "";
}

void RemoveTempFolder(void) {}

void CatchFatalSignals(bool catching)
{
    for (int sig : fatalSignals) std::signal(sig, catching ? OnFatalSignal : SIG_DFL);
}

void ForgetTempFolder(void) {}

bool IsPlainFile(const std::string &path)
{
    // Windows' C library sees a link as what it leads to; a device is not a
    // regular file.
    struct _stat64 st;
    return _stat64(path.c_str(), &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}
