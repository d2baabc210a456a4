// The program as a POSIX process: its standard streams, the signals that
// end it in order or stop it, and its death by a signal. It never restarts
// itself: the desktop's show is had afresh instead (show_module.cpp).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/machine_internal.h"
#include "platform/posix/terminal.h"

namespace {
struct sigaction stopAction;

void OnSignal(int sig)
{
    MachineSignalArrived(sig);
}

// Ctrl+Z (SIGTSTP): the terminal gets its own mode back for the shell, then
// the process stops as it would have by default; the window stays open. On
// continuing, a key read in progress is raw again.
void OnStop(int)
{
    int savedErrno = errno;
    TerminalSuspend();
    struct sigaction byDefault;
    std::memset(&byDefault, 0, sizeof byDefault);
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    sigaction(SIGTSTP, &byDefault, nullptr);
    // Pending while this handler runs (it is blocked here); unblocked, it
    // stops the process. A process the kernel may not stop (an orphaned
    // process group) goes straight on.
    raise(SIGTSTP);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    sigaction(SIGTSTP, &stopAction, nullptr);
    TerminalResume();
    errno = savedErrno;
}

// SIGCONT however the process was stopped (SIGSTOP included, or a stop by
// the shell): a key read in progress is raw again.
void OnContinue(int)
{
    int savedErrno = errno;
    TerminalResume();
    errno = savedErrno;
}
}  // namespace

void ProcessStart(void)
{
    // A standard stream started closed reads as /dev/null, so that no file
    // opened later (the trace, a picture) takes its place and gets console
    // text written into it or read as keys.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
            if (null >= 0 && null != fd) {
                dup2(null, fd);
                close(null);
            }
        }
    }
    // Ctrl+C, a kill, a closed terminal or a dropped session, Ctrl+\: each
    // ends the program in order (see MachinePoll).
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;   // no SA_RESTART: a blocked read returns so the abort is seen
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &action, nullptr);
    // Stop and continue are handled where they come, and whatever was
    // interrupted by them simply goes on.
    std::memset(&stopAction, 0, sizeof stopAction);
    stopAction.sa_handler = OnStop;
    sigemptyset(&stopAction.sa_mask);
    stopAction.sa_flags = SA_RESTART;
    sigaction(SIGTSTP, &stopAction, nullptr);
    struct sigaction continueAction = stopAction;
    continueAction.sa_handler = OnContinue;
    sigaction(SIGCONT, &continueAction, nullptr);
}

void ProcessIgnoreBrokenPipes(void)
{
    std::signal(SIGPIPE, SIG_IGN);
}

void ProcessEndBySignal(int sig)
{
    // SIGQUIT's default would also dump core: after the orderly stop a core
    // shows nothing of the moment the signal came, so none is written.
    if (sig == SIGQUIT) {
        struct rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
    }
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    // Still here: the signal is held (the recorder holds the stop signals
    // while it finishes its files). Let it through.
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + sig);
}

bool ProcessCanRestart(void)
{
    return false;
}

void ProcessRestart(const char *)
{
    std::fprintf(stderr, "tessaly: this program cannot restart itself\n");
    std::_Exit(70);
}
