// The text console: standard output and standard input.
#pragma once
#include <cstdint>

// Prints like printf, to standard output.
void ConsolePrintf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reads one decimal integer as formatted input does: white space skipped, an
// optional sign, then digits, which wrap in 16 bits. Flushes standard output
// first. Returns 1 and stores the number, or 0 when no number was there (end
// of input or another character; nothing is stored).
int ConsoleReadInteger(int16_t *value);

// One key from the console in mode 3: a fresh raw key when standard input is
// a terminal, the next character of standard input otherwise; -1 at end of
// input. Used by KeyRead.
int ConsoleReadKey(void);
