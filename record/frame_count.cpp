// The counting process and its count.
#include "record/frame_count.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/capture.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "record/process.h"
#include "record/recorder.h"
#include "record/session.h"
#include "record/side_run.h"
#include "record/timing.h"

namespace {
// In the recorder: the counting process and the pipe it answers on.
pid_t counter = -1;
// -1 both before a count is started and after its answer has been taken, so CountedFrames stops
// asking.
int counterPipe = -1;
uint64_t totalRetraces = 0;   // 0: not known yet
uint64_t knownFrames = 0;     // 0: not known beforehand

// In the counting process.
uint64_t countedRetraces = 0;
int countPipe = -1;

void CountRetrace(uint64_t, void *)
{
    if (BiosVideoMode() == 0x13) ++countedRetraces;
}

void ReportCount(void)
{
    // Sent as raw bytes, so CountedFrames must read the same type at the other end.
    uint64_t n = countedRetraces;
    if (countPipe >= 0) WriteAll(countPipe, &n, sizeof n);
}
}  // namespace

pid_t RecorderStartFrameCount(void)
{
    int end = -1;
    pid_t pid = StartSideRun(&end);
    if (pid == 0) {
        countPipe = end;
        SetRetraceObserver(CountRetrace, nullptr);
        // The count is complete only when the show ends, so it goes out as an exit step.
        MachineAtExit(ReportCount);
    } else if (pid > 0) {
        counter = pid;
        counterPipe = end;
    }
    return pid;
}

uint64_t CountedFrames(void)
{
    if (knownFrames) return knownFrames;
    if (counterPipe >= 0 && totalRetraces == 0) {
        struct pollfd p = {counterPipe, POLLIN, 0};
        // The timeout of 0 means no waiting: OnRetrace asks at each recorded retrace, and the
        // recording must not stall here.
        if (poll(&p, 1, 0) > 0) {
            uint64_t n = 0;
            if (read(counterPipe, &n, sizeof n) == static_cast<ssize_t>(sizeof n)) totalRetraces = n;
            // One read settles it. If the process ended without an answer, the read comes up short
            // and the total stays unknown.
            close(counterPipe);
            counterPipe = -1;
        }
    }
    return totalRetraces ? VideoFramesOfRetraces(session.options.fps, totalRetraces) : 0;
}

void KnowFrameCount(uint64_t videoFrames)
{
    knownFrames = videoFrames;
}

void StopFrameCount(void)
{
    if (counterPipe >= 0) close(counterPipe);
    counterPipe = -1;
    if (counter > 0) {
        // WNOHANG gives 0 only while the process runs; one that has ended is reaped by this call
        // and gets no signal.
        if (waitpid(counter, nullptr, WNOHANG) == 0) {
            kill(counter, SIGTERM);
            waitpid(counter, nullptr, 0);
        }
        counter = -1;
    }
}
