// The console's keyboard in the page: its console panel, or the given input
// of a scripted run.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <stdio_ext.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/machine.h"

EM_JS(int, PageInputState, (void), { return Module.web.inputState(); });
EM_JS(int, PageFreshKey, (void), { return Module.web.freshKey(); });

namespace {
void Nap()
{
    SleepUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(10));
    MachinePoll();
}
}  // namespace

// Page input states: 0 nothing yet, 1 a character ready, 2 ended.
void ConsoleAwaitInput(void)
{
    while (PageInputState() == 0) Nap();
}

int ConsoleFreshKey(void)
{
    // The given input of a scripted run: its next character, as from a pipe.
    if (PageInputState() == 2 || PageFreshKey() == -2) return -2;
    // What a typed line left behind is not a key.
    __fpurge(stdin);
    while (true) {
        int c = PageFreshKey();
        if (c >= 0) return c;
        Nap();
    }
}

// The panel reads the terminal's clear (the page's standard output is a
// terminal to the C library).
void ConsoleClearScreen(void)
{
    if (!isatty(STDOUT_FILENO)) return;
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

// The page has no terminal whose mode a key read changes.
void TerminalRestore(void) {}
