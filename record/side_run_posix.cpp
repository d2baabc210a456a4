// The second run of the show on POSIX: a fork with a pipe back.
#include "record/side_run.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "record/music.h"
#include "record/own_files.h"

pid_t StartSideRun(int *pipeEnd)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        int why = errno;
        close(fds[0]);
        close(fds[1]);
        errno = why;
        return -1;
    }
    if (pid == 0) {
        // The recorder's files are not this process's to remove.
        CatchFatalSignals(false);
        ForgetOwnFiles();
        close(fds[0]);
        *pipeEnd = fds[1];
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            close(null);
        }
        MusicDiscard();
        return 0;
    }
    close(fds[1]);
    *pipeEnd = fds[0];
    return pid;
}
