// The watch over the recorder's programs.
#include "record/watch.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/machine.h"
#include "record/process.h"
#include "record/recorder.h"

namespace {
// A background thread wakes at least every 10 ms or so and either escalates a pending stop or
// looks for stalled programs. WatchStart launches it; WatchEnd sets the end flag, joins it and
// hands back the names it gathered. The stall bound is written without the mutex, so it has to be
// set before WatchStart.
struct Watch {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool end = false;
    VideoEncoder *video = nullptr;   // under mutex
    double stallSeconds = recordStallSeconds;
    std::vector<std::string> stalled;   // under mutex: what was ended for taking nothing
};
Watch watch;

void WatchLoop()
{
    int64_t stopAt = 0;
    std::unique_lock<std::mutex> lock(watch.mutex);
    while (!watch.end) {
        // Waiting releases the mutex, which lets WatchEnd set the flag; an early wake-up merely
        // polls sooner.
        watch.wake.wait_for(lock, std::chrono::milliseconds(10));
        if (watch.end) break;
        int64_t now = ProgramClockNow();
        // Zero means no stop seen yet, so the time is latched and Stop is called once per signal.
        if (stopAt == 0 && MachineStopSignal() != 0) {
            stopAt = now;
            if (watch.video) watch.video->Stop();
        }
        if (stopAt != 0) {
            if (now - stopAt > static_cast<int64_t>(recordStopGraceSeconds * 1e9)) EndPrograms(stopAt, false);
            if (now - stopAt > static_cast<int64_t>(recordStopLimitSeconds * 1e9)) EndPrograms(0, true);
        } else if (EndStalledPrograms(watch.stallSeconds, &watch.stalled) > 0) {
            if (watch.video) watch.video->Stop();
        }
    }
}
}  // namespace

void WatchSetStallSeconds(double seconds)
{
    watch.stallSeconds = seconds;
}

double WatchStallSeconds(void)
{
    return watch.stallSeconds;
}

void WatchStart(VideoEncoder *video)
{
    watch.video = video;
    watch.thread = std::thread(WatchLoop);
}

std::vector<std::string> WatchEnd(void)
{
    {
        std::lock_guard<std::mutex> lock(watch.mutex);
        watch.end = true;
        // Cleared under the mutex, so the loop cannot touch the encoder after this block.
        watch.video = nullptr;
    }
    watch.wake.notify_all();
    if (watch.thread.joinable()) watch.thread.join();
    // Needs no lock, since the join has ended the only other user.
    return watch.stalled;
}
