// Sleeping on the real clock in the page: the thread goes back to the
// browser meanwhile (the program's blocking waits stay as written; ASYNCIFY
// unwinds them).
#include <emscripten.h>

#include "platform/backend.h"

void SleepUntil(std::chrono::steady_clock::time_point when)
{
    double ms = std::chrono::duration<double, std::milli>(when - std::chrono::steady_clock::now()).count();
    emscripten_sleep(static_cast<unsigned>(ms < 0 ? 0 : ms + 0.5));
}
