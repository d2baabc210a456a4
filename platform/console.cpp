// The text console on the host's standard output and input.
#include "platform/console.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "platform/backend.h"
#include "platform/machine.h"

namespace {
// Reads one character of standard input; EOF at its end. A signal that
// interrupts the read is handled (the program ends) before EOF is returned.
int ReadChar()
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
    int key = ConsoleFreshKey();
    if (key != -2) return key;
    // Input is a stream: its next character, the line end after a menu
    // answer included.
    int c = ReadChar();
    return c == EOF ? -1 : c;
}
