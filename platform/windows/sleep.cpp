// Sleeping on the real clock: the thread waits on a high-resolution waitable
// timer, or where Windows has none (before Windows 10 1803) on a timer with
// the system's tick at 1 ms.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>

#include "platform/backend.h"

namespace {
// CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, which mingw-w64's headers lack.
constexpr DWORD highResolution = 0x2;

HANDLE MakeTimer()
{
    HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, highResolution, TIMER_ALL_ACCESS);
    if (timer) return timer;
    // The system's tick is 15.6 ms unless asked for finer: once, for the
    // process's life.
    static const bool fineTick = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fineTick;
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}
}  // namespace

void SleepUntil(std::chrono::steady_clock::time_point when)
{
    thread_local HANDLE timer = MakeTimer();
    while (true) {
        auto left = when - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        // In 100 ns units, negative for a time from now; at least one.
        LARGE_INTEGER due;
        due.QuadPart = -std::max<LONGLONG>(1, std::chrono::duration_cast<std::chrono::nanoseconds>(left).count() / 100);
        if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
            Sleep(static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
            continue;
        }
        WaitForSingleObject(timer, INFINITE);
    }
}
