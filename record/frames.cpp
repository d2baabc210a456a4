// The recorder's frames: the retrace observer and the PNG writers.
//
// A video frame is a retrace of the virtual clock in mode 13h: what screen
// memory shows through the DAC at that moment. The observer copies it and
// hands it to worker threads (the ffmpeg pipes, the PNG writers), so that the
// show, the scaling and the encoding run side by side.
#include "record/frames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/shared/png.h"
#include "platform/timeline.h"
#include "platform/video.h"
#include "record/frame_count.h"
#include "record/music.h"
#include "record/own_files.h"
#include "record/session.h"
#include "record/sheet.h"
#include "record/timing.h"

RecordedSpan recordedSpan;

namespace {
struct PngJob {
    RecordedFramePtr frame;
    std::string path;
    bool counts;   // one of --frames (counted for the progress report)
};

constexpr int pngWorkers = 4;

bool wantFrames = false;   // any frame copies at all
uint64_t nextSecond = 0;   // the contact sheet's next cell
std::map<uint64_t, std::vector<std::string>> shots;   // frame (from 1) -> files, until written
std::vector<SheetFrame> sheet;

// The PNG writers.
std::unique_ptr<WorkQueue<PngJob>> pngQueue;
std::vector<std::thread> pngThreads;
std::atomic<uint64_t> framesDone{0};   // of --frames
std::mutex errorMutex;
std::string pngError;                  // under errorMutex: the first write that failed

void PngWorker()
{
    PngJob job;
    while (pngQueue->Pop(&job)) {
        bool ok = WritePalettedPng(job.path.c_str(), job.frame->screen, screenWidth, screenHeight, job.frame->dac, 5,
                                   6);
        if (!ok) {
            int saved = errno;
            std::lock_guard<std::mutex> lock(errorMutex);
            if (pngError.empty()) pngError = "cannot write " + job.path + ": " + std::strerror(saved ? saved : EIO);
        }
        if (job.counts) ++framesDone;
    }
}

std::string FramePath(uint64_t frame)
{
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    return session.options.framesDir + name;
}
}  // namespace

void FramesStart(void)
{
    const RecorderOptions &o = session.options;
    for (const RecorderShot &shot : o.shots) shots[shot.frame].push_back(shot.path);
    wantFrames = !o.video.empty() || !o.framesDir.empty() || !o.shots.empty();
    if (!o.framesDir.empty() || !o.shots.empty()) {
        pngQueue = std::make_unique<WorkQueue<PngJob>>(64);
        for (int i = 0; i < pngWorkers; ++i) pngThreads.emplace_back(PngWorker);
    }
}

void OnRetrace(uint64_t retrace, void *)
{
    RecordedSpan &span = recordedSpan;
    const RecorderOptions &o = session.options;
    if (BiosVideoMode() != 0x13) {
        if (span.retraces > 0 && !span.ended) {
            span.ended = true;
            MusicNoteEnd();
        }
        return;
    }
    // The show enters mode 13h once; a later stretch would not join the video.
    if (span.ended) return;
    TimelineView view;
    TimelineState(&view);
    if (view.frame < 1) return;
    if (o.endFrame > 0 && view.frame >= o.endFrame) {
        // The range's end: every output has what it asked for, and the show
        // need not go on.
        span.ended = true;
        MusicNoteEnd();
        MachineExit(0);
    }
    const uint64_t shown = static_cast<uint64_t>(view.frame - 1);   // the show's retraces before this one
    if (span.retraces++ == 0) {
        span.first = retrace;
        span.framesBefore = VideoFramesOfRetraces(o.fps, shown);
        nextSecond = VideoFramesOfRetraces({1, 1}, shown);
        MusicBegin();
    }
    span.last = retrace;

    RecordedFramePtr frame;
    auto copy = [&]() {
        if (frame) return;
        auto f = std::make_shared<RecordedFrame>();
        std::memcpy(f->screen, VideoMemory(), screenBytes);
        std::memcpy(f->dac, DacBytes(), dacBytes);
        frame = f;
    };
    if (!o.contactSheet.empty() && RetraceOfVideoFrame({1, 1}, nextSecond) == shown) {
        SheetFrame sf;
        sf.second = nextSecond++;
        sf.screen.assign(VideoMemory(), VideoMemory() + screenBytes);
        sf.dac.assign(DacBytes(), DacBytes() + dacBytes);
        sheet.push_back(std::move(sf));
    }
    while (RetraceOfVideoFrame(o.fps, span.framesBefore + span.videoFrames) == shown) {
        uint64_t number = ShowVideoFrame(++span.videoFrames);
        if (!wantFrames) continue;
        copy();
        if (session.video) session.video->Push(frame);
        if (!o.framesDir.empty()) pngQueue->Push({frame, FramePath(number), true});
        auto shot = shots.find(number);
        if (shot != shots.end()) {
            for (const std::string &path : shot->second) pngQueue->Push({frame, path, false});
            shots.erase(shot);
        }
    }
    ProgressUpdate(&session.progress, FramesWritten(), CountedFrames());
}

uint64_t ShowVideoFrame(uint64_t made)
{
    return recordedSpan.framesBefore + made;
}

uint64_t FramesWritten(void)
{
    uint64_t done = recordedSpan.videoFrames;
    if (session.video) done = std::min(done, session.video->FramesDone());
    if (!session.options.framesDir.empty()) done = std::min(done, framesDone.load());
    return done;
}

bool FramesStop(void)
{
    RecordedSpan &span = recordedSpan;
    bool interrupted = span.retraces > 0 && !span.ended && BiosVideoMode() == 0x13;
    span.ended = true;
    return interrupted;
}

void FramesDrain(void)
{
    Session &s = session;
    if (s.video) s.video->CloseInput();
    if (pngQueue) pngQueue->Close();
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        for (std::thread &t : pngThreads) t.join();
        joined = true;
    });
    while (!joined || (s.video && !s.video->Finished())) {
        ProgressUpdate(&s.progress, FramesWritten(), CountedFrames());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    joiner.join();
    ProgressUpdate(&s.progress, FramesWritten(), CountedFrames());
}

void FramesReport(void)
{
    if (!pngError.empty()) Fail(pngError);
    for (auto &shot : shots) {
        for (const std::string &path : shot.second) {
            Fail("--shot " + std::to_string(shot.first) + ": the show has only " +
                 std::to_string(ShowVideoFrame(recordedSpan.videoFrames)) + " frames");
            RemoveOutput(path, false);
        }
    }
}

void FramesWriteSheet(void)
{
    const RecorderOptions &o = session.options;
    if (o.contactSheet.empty()) return;
    std::string error;
    if (!WriteContactSheet(o.contactSheet, sheet, SheetLayout{}, session.font, &error)) Fail(error);
}
