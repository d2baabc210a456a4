// Sleeping on the real clock: the thread sleeps.
#include <thread>

#include "platform/backend.h"

void SleepUntil(std::chrono::steady_clock::time_point when)
{
    std::this_thread::sleep_until(when);
}
