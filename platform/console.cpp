// The text console on the host's standard output and input.
#include "platform/console.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <poll.h>
#include <stdio_ext.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console_internal.h"
#include "platform/machine.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/web.h"
#endif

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

// Reads one character of standard input; EOF at its end. A signal that
// interrupts the read is handled (the program ends) before EOF is returned.
int ReadChar()
{
    errno = 0;
#ifdef __EMSCRIPTEN__
    WebConsoleWaitInput();   // the page's input never blocks a read
#endif
    int c = std::getchar();
    if (c == EOF) {
        bool interrupted = errno == EINTR;
        MachinePoll();   // a pending signal that ends the program does so here
        std::clearerr(stdin);
        if (interrupted) c = std::getchar();
    }
    return c;
}
}  // namespace

void ConsolePrintf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
}

int ConsoleReadInteger(int16_t *value)
{
    std::fflush(stdout);
    int c = ReadChar();
    while (c != EOF && std::isspace(c)) c = ReadChar();
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = ReadChar();
    }
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF) std::ungetc(c, stdin);
        return 0;
    }
    uint16_t number = 0;
    while (c != EOF && std::isdigit(c)) {
        number = static_cast<uint16_t>(number * 10 + (c - '0'));
        c = ReadChar();
    }
    if (c != EOF) std::ungetc(c, stdin);
    if (negative) number = static_cast<uint16_t>(0 - number);
    *value = static_cast<int16_t>(number);
    return 1;
}

int ConsoleReadKey(void)
{
    std::fflush(stdout);
#ifdef __EMSCRIPTEN__
    return WebConsoleReadKey();
#endif
    if (!isatty(STDIN_FILENO)) {
        int c = ReadChar();
        return c == EOF ? -1 : c;
    }
    // A fresh key from the terminal: raw, no echo. What a typed line left in
    // the buffers is not a key.
    if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return -1;
    rawMode = savedMode;
    rawMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    modeChanged = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &rawMode);
    tcflush(STDIN_FILENO, TCIFLUSH);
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
