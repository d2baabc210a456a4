// The program in a page: no signals reach it, its standard streams are the
// page's own, and it restarts as a new instance of its WebAssembly that the
// page's script starts (web/page/tessaly-page.js), with the same settings.
#include <emscripten.h>

#include <cstdlib>

#include "platform/backend.h"

EM_JS(void, PageRestart, (const char *state), { Module.web.restart(UTF8ToString(state)); });

void ProcessStart(void) {}

void ProcessIgnoreBrokenPipes(void) {}

void ProcessEndBySignal(int signal)
{
    std::_Exit(128 + signal);
}

bool ProcessCanRestart(void)
{
    return true;
}

void ProcessRestart(const char *state)
{
    // The page starts the next instance once this one has ended.
    PageRestart(state);
    std::_Exit(0);
}
