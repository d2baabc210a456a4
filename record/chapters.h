// The show's chapters as the recorder learns them, from a run of the show of
// its own, and what it does with them: the --chapters list and the range of
// --from and --to.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "record/options.h"

// A chapter of the show as a run found it.
struct ShowChapter {
    std::string name;    // "credits"
    std::string title;   // "the credits"
    long start = 0;      // its first frame (from 1); 0: the run never came to it
};

// The show as one run of it went: its chapters, in order, and its last frame.
struct ShowOutline {
    std::vector<ShowChapter> chapters;
    long lastFrame = 0;   // 0: the show never showed a frame
};

// The cue of the chapter named `name`, or null.
struct ChapterCue;
const ChapterCue *ChapterCueNamed(const std::string &name);

// Starts a process of its own that plays the show to its end, with no
// outputs and its console text unseen, and then says which chapters the
// timeline found there. Call after the data folder is chosen, before the
// stand-in starts. Returns 0 in that process, which must then start the
// stand-in as the recording's options set it up (its --keys, no trace, no
// start; the sound card as BLASTER gives it) and play the show; in the
// recorder it returns the process's id, or -1 with the reason in `error`.
// The system's (record/chapter_run_posix.cpp; on Windows, which cannot start
// such a process where the recorder stands, record/windows/chapter_run.cpp
// says so).
pid_t StartChapterRun(std::string *error);

// In the recorder: waits for that process and reads what it found. Returns
// true, or false with the reason in `error`.
bool ReadChapterRun(pid_t run, ShowOutline *outline, std::string *error);

// The --chapters list: a line per chapter (its name, first frame, the time
// of that frame as --from takes it, and its title), then one for the show's
// last frame with the show's length.
std::string ChapterListing(const ShowOutline &outline);

// Reads --from and --to against `outline` into options->firstFrame and
// options->endFrame, and checks that the range holds frames and that every
// --shot is among them. Returns 0, or 2 (a range that cannot be recorded)
// with a one-line reason in `error`.
int ResolveRecorderRange(RecorderOptions *options, const ShowOutline &outline, std::string *error);

// The video frames (at the recording's rate, numbered as the show's) that
// the range of `options` holds: the first and the last, from 1. Needs
// ResolveRecorderRange's result and the show's last frame.
void RangeVideoFrames(const RecorderOptions &options, long lastFrame, uint64_t *first, uint64_t *last);
