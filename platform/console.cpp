// The text console on the host's standard output and input.
#include "platform/console.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/backend.h"
#include "platform/console_internal.h"
#include "platform/machine.h"
#include "platform/timeline_internal.h"

namespace {
int unread = EOF - 1;   // a character given back by the number reader; EOF - 1: none

// Reads one character of standard input; EOF at its end. A signal that
// interrupts the read is handled (the program ends) before EOF is returned.
int ReadStdin()
{
    errno = 0;
    ConsoleAwaitInput();
    int c = std::getchar();
    if (c == EOF) {
        bool interrupted = errno == EINTR;
        MachinePoll();   // a pending signal that ends the program does so here
        std::clearerr(stdin);
        if (interrupted) c = std::getchar();
    }
    return c;
}

// The console's next character: one given back, else as the show's history
// has it (a rebuilt PC reads again what was read at this point), else read.
int ReadChar()
{
    if (unread != EOF - 1) {
        int c = unread;
        unread = EOF - 1;
        return c;
    }
    int c;
    if (TimelineConsoleReplay(&c)) return c;
    c = ReadStdin();
    TimelineConsoleRead(c);
    return c;
}

void Unread(int c)
{
    unread = c;
}
}  // namespace

void ConsolePrintf(const char *format, ...)
{
    // What the show printed before a seek is not printed again.
    if (!TimelineConsolePrint()) return;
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
        if (c != EOF) Unread(c);
        return 0;
    }
    uint16_t number = 0;
    while (c != EOF && std::isdigit(c)) {
        number = static_cast<uint16_t>(number * 10 + (c - '0'));
        c = ReadChar();
    }
    if (c != EOF) Unread(c);
    if (negative) number = static_cast<uint16_t>(0 - number);
    *value = static_cast<int16_t>(number);
    return 1;
}

int ConsoleReadKey(void)
{
    std::fflush(stdout);
    int key;
    if (TimelineConsoleReplay(&key)) return key;
    key = ConsoleFreshKey();
    if (key == -2) {
        // Input is a stream: its next character, the line end after a menu
        // answer included.
        int c = ReadChar();
        return c == EOF ? -1 : c;
    }
    // A fresh key: what a typed line left behind is not one.
    unread = EOF - 1;
    TimelineConsoleRead(key);
    return key;
}

void ConsolePowerOn(void)
{
    unread = EOF - 1;
}
