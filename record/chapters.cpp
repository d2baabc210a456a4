// The show's chapters for the recorder: their list, and the range of --from
// and --to read against them (the run that finds them is the system's:
// record/chapter_run_posix.cpp).
#include "record/chapters.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "intro/chapters.h"
#include "platform/machine.h"
#include "platform/timeline.h"
#include "record/timing.h"

const ChapterCue *ChapterCueNamed(const std::string &name)
{
    for (const ChapterCue &cue : showChapters) {
        if (name == cue.name) return &cue;
    }
    return nullptr;
}

// The time at which `frame` begins as minutes, seconds and hundredths,
// rounded up, so that --from given it starts at that very frame.
namespace {
std::string FrameTime(long frame)
{
    long hundredths = static_cast<long>(std::ceil(FrameSeconds(frame) * 100.0 - 1e-6));
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

// The frame a place of --from or --to stands for in `outline`; 0 for a
// chapter the show never came to.
long PlaceFrame(const std::string &place, const ShowOutline &outline)
{
    long frame = 0;
    int chapter = -1;
    ParseStart(place.c_str(), showChapters, showChapterCount, &frame, &chapter);
    if (chapter < 0) return frame;
    return static_cast<size_t>(chapter) < outline.chapters.size() ? outline.chapters[static_cast<size_t>(chapter)].start
                                                                   : 0;
}

// "--from credits (frame 1543)".
std::string Named(const char *option, const std::string &place, long frame)
{
    return std::string(option) + " " + place + " (frame " + std::to_string(frame) + ")";
}
}  // namespace

std::string ChapterListing(const ShowOutline &outline)
{
    std::string text;
    char line[160];
    for (const ShowChapter &c : outline.chapters) {
        if (c.start > 0)
            std::snprintf(line, sizeof line, "%-8s %5ld  %s  %s\n", c.name.c_str(), c.start, FrameTime(c.start).c_str(),
                          c.title.c_str());
        else
            std::snprintf(line, sizeof line, "%-8s %5s  %7s  %s (the show never comes to it)\n", c.name.c_str(), "-",
                          "-", c.title.c_str());
        text += line;
    }
    std::snprintf(line, sizeof line, "%-8s %5ld  %s  the show's last frame; the show lasts %s\n", "last",
                  outline.lastFrame, FrameTime(outline.lastFrame).c_str(), FrameTime(outline.lastFrame + 1).c_str());
    return text + line;
}

void RangeVideoFrames(const RecorderOptions &options, long lastFrame, uint64_t *first, uint64_t *last)
{
    long end = options.endFrame > 0 ? options.endFrame : lastFrame + 1;
    *first = VideoFramesOfRetraces(options.fps, static_cast<uint64_t>(options.firstFrame - 1)) + 1;
    *last = VideoFramesOfRetraces(options.fps, static_cast<uint64_t>(end - 1));
}

int ResolveRecorderRange(RecorderOptions *options, const ShowOutline &outline, std::string *error)
{
    RecorderOptions &o = *options;
    const long last = outline.lastFrame;
    long first = o.from.empty() ? 1 : PlaceFrame(o.from, outline);
    if (first == 0 || first > last) {
        *error = "--from " + o.from + ": " +
                 (first == 0 ? std::string("the show never comes to it") : "it lies past the show's end") +
                 "; the show's last frame is " + std::to_string(last) + " (" + FrameTime(last) + ")";
        return 2;
    }
    long end = 0;
    if (!o.to.empty()) {
        end = PlaceFrame(o.to, outline);
        if (end > 0 && end <= first) {
            *error = Named("--to", o.to, end) + " is not after " +
                     (o.from.empty() ? std::string("the show's first frame") : Named("--from", o.from, first)) +
                     ": the range holds no frames; give a later --to";
            return 2;
        }
        // A place past the show's end, or a chapter it never comes to: to the end.
        if (end > last) end = 0;
    }
    o.firstFrame = first;
    o.endFrame = end;
    uint64_t lo = 0, hi = 0;
    RangeVideoFrames(o, last, &lo, &hi);
    for (const RecorderShot &shot : o.shots) {
        if (shot.frame >= lo && shot.frame <= hi) continue;
        *error = "--shot " + std::to_string(shot.frame) + ": that frame is not recorded; the range holds frames " +
                 std::to_string(lo) + " to " + std::to_string(hi) + " of the show";
        return 2;
    }
    return 0;
}
