// The console on a POSIX terminal: a raw key read, the clear, and the
// terminal's mode put back however the program ends or stops.
#include "platform/posix/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/machine.h"

namespace {
// The mode before a raw key read and the raw mode itself. `modeChanged` is
// set only once both are in place, and cleared before the mode is put back,
// so that the stop and continue signals (which may come at any moment) see a
// consistent pair.
struct termios savedMode;
struct termios rawMode;
volatile std::sig_atomic_t modeChanged = 0;

// Whether this process may set the terminal's mode now: a process in the
// background that tried would be stopped for it.
bool InForeground()
{
    pid_t group = tcgetpgrp(STDIN_FILENO);
    return group >= 0 && group == getpgrp();
}
}  // namespace

void ConsoleAwaitInput(void) {}

int ConsoleFreshKey(void)
{
    if (!isatty(STDIN_FILENO)) return -2;
    // A fresh key from the terminal: raw, no echo. What a typed line left in
    // the buffers is not a key.
    if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return -1;
    rawMode = savedMode;
    rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    modeChanged = 1;
    // Raw and the old input thrown away in one step: nothing typed between
    // the two can be left over as the key.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &rawMode);
    __fpurge(stdin);
    int result = -1;
    while (true) {
        struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&fd, 1, 50);
        MachinePoll();
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        unsigned char byte;
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 1) result = byte;
        if (got == 1 || got == 0 || errno != EINTR) break;
    }
    TerminalRestore();
    return result;
}

void ConsoleClearScreen(void)
{
    if (!isatty(STDOUT_FILENO)) return;
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

void TerminalRestore(void)
{
    if (!modeChanged) return;
    modeChanged = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void TerminalSuspend(void)
{
    if (modeChanged && InForeground()) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}

void TerminalResume(void)
{
    if (!modeChanged || !InForeground()) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    // The wait may have ended meanwhile (its restore runs on another thread
    // than this handler may): then its mode, not the raw one, must stay.
    if (!modeChanged) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
}
