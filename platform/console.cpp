// The text console on the host's standard output and input.
#include "platform/console.h"

#include <cctype>
#include <cerrno>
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
struct termios savedMode;
bool modeChanged = false;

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
        MachinePoll();   // a pending SIGINT or SIGTERM ends the program here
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
    struct termios raw = savedMode;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    modeChanged = true;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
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
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
    modeChanged = false;
}
