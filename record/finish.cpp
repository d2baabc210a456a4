// The recording's end.
#include "record/finish.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/backend.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/trace.h"
#include "record/frame_count.h"
#include "record/frames.h"
#include "record/music.h"
#include "record/own_files.h"
#include "record/session.h"
#include "record/system.h"
#include "record/timing.h"
#include "record/watch.h"

namespace {
void FinishVideo(bool audioOk)
{
    Session &s = session;
    if (!audioOk) {
        s.video->Discard();
        return;
    }
    ProgressNote(&s.progress, ("putting the music into " + s.options.video).c_str());
    std::string error;
    if (!s.video->Finish(MusicWavPath(), &error)) Fail(error);
    else if (s.video->FramesKept() < recordedSpan.videoFrames)
        Fail(s.options.video + " holds the show up to frame " + std::to_string(ShowVideoFrame(s.video->FramesKept())));
}
}  // namespace

void RecorderFinish(void)
{
    Session &s = session;
    SetRetraceObserver(nullptr, nullptr);
    bool interrupted = FramesStop();
    // The music of the recorded span is all there: the video's music is
    // made whole and ends now.
    MusicEndVideo();
    FramesDrain();
    StopFrameCount();
    ProgressStop(&s.progress);
    if (interrupted) Fail("the show was stopped before its end; the files hold it up to frame " +
                          std::to_string(ShowVideoFrame(recordedSpan.videoFrames)));
    if (recordedSpan.retraces == 0) Fail("the show never switched to mode 13h, so there are no frames to record");

    FramesReport();
    bool audioOk = MusicFinish();
    FramesWriteSheet();
    size_t videoErrors = s.errors.size();
    if (s.video) FinishVideo(audioOk);
    // A program that stalled comes first: the video's own errors follow from it.
    std::vector<std::string> stalled;
    for (const std::string &task : WatchEnd()) {
        stalled.push_back(task + " took nothing in " + std::to_string(static_cast<int>(WatchStallSeconds())) +
                          " s and was ended");
        s.exitCode = 1;
    }
    s.errors.insert(s.errors.begin() + static_cast<std::ptrdiff_t>(videoErrors), stalled.begin(), stalled.end());
    s.video.reset();
    MusicRemoveTemporary();
    RemoveTempFolder();
    // The trace's writer has said what failed; the exit code says it too.
    if (TraceFailed()) s.exitCode = 1;

    for (const std::string &e : s.errors) std::fprintf(stderr, "tessaly-record: %s\n", e.c_str());
    if (s.progress.enabled && s.exitCode == 0) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started).count();
        std::fprintf(stderr, "tessaly-record: recorded %llu frames (%s of the show) in %.1f s\n",
                     static_cast<unsigned long long>(recordedSpan.videoFrames),
                     MinutesSeconds(static_cast<uint64_t>(static_cast<double>(recordedSpan.retraces) / retraceHz + 0.5))
                         .c_str(),
                     seconds);
    }
}

// The show itself always ends with exit code 1; the recorder reports its own
// result instead. Registered as the show starts, this runs after every exit
// handler the show registers, once the stand-in has closed the trace.
void RecorderExitWithResult(void)
{
    std::fflush(nullptr);
    // A stop signal that came after the show's end, while the files were
    // finished, ends the recorder as one during the show does: by the
    // signal, so that a caller can tell Ctrl+C from an output that failed.
    // The stop signals are held from here on, so that one arriving now is
    // seen too.
    int stop = HeldStopSignal();
    if (stop != 0) ProcessEndBySignal(stop);
    // The trace is closed after the exit step: its close may fail as well.
    _exit(session.exitCode == 0 && TraceFailed() ? 1 : session.exitCode);
}
