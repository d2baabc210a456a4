// The recorder's dealings with a POSIX system.
#include "record/system.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"

namespace {
// The order matters to HeldStopSignal: when several of these are pending, the earliest listed
// wins.
const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

void InputFromNothing(void)
{
    // The copy dup2 makes does not carry close-on-exec, so programs started later inherit the null
    // device as their input but not the extra descriptor.
    int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        close(null);
    }
}

void SetVariable(const char *name, const char *value)
{
    setenv(name, value, 1);
}

void UnsetVariable(const char *name)
{
    unsetenv(name);
}

int HeldStopSignal(void)
{
    sigset_t stops, pending;
    sigemptyset(&stops);
    for (int sig : stopSignals) sigaddset(&stops, sig);
    // Blocking comes before looking, so a signal arriving after sigpending stays pending for a
    // later call.
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    sigpending(&pending);
    int stop = MachineStopSignal();
    for (int sig : stopSignals) {
        if (stop == 0 && sigismember(&pending, sig)) stop = sig;
    }
    return stop;
}

FileLook LookAtFile(const std::string &path)
{
    struct stat st;
    // A failed stat gives all zeros, so two looks at an absent file compare equal.
    if (stat(path.c_str(), &st) != 0) return {};
    return {true,
            static_cast<uint64_t>(st.st_dev),
            static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size),
            static_cast<int64_t>(st.st_mtim.tv_sec),
            static_cast<int64_t>(st.st_mtim.tv_nsec)};
}
