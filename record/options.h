// The recorder's command line: what to write and how the show is set up.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "record/timing.h"

// One --shot: video frame `frame` of the show (from 1) as a PNG at `path`.
struct RecorderShot {
    uint64_t frame;
    std::string path;
};

// Everything the command line says; empty paths mean "not asked for".
struct RecorderOptions {
    std::string video;          // --video FILE
    std::string framesDir;      // --frames DIR
    std::vector<RecorderShot> shots;
    std::string contactSheet;   // --contact-sheet FILE
    std::string wav;            // --wav FILE
    std::string trace;          // --trace FILE
    FrameRate fps = nativeFrameRate;
    int width = 1280;           // --size WxH
    int height = 960;
    bool haveKeys = false;      // --keys SCRIPT given
    std::string keys;
    bool silent = false;        // --silent: no sound card
    std::string blaster = "A220 I5 D1";
    std::string dataDir;        // --data DIR; empty: TESSALY_DATA or the search (platform/files.h)
    std::string from;           // --from WHERE; empty: the show's first frame
    std::string to;             // --to WHERE; empty: to the show's end
    bool listChapters = false;  // --chapters
    // The range as frames of the show (from 1), once ResolveRecorderRange
    // (record/chapters.h) has read --from and --to against the show's
    // chapters: the first frame recorded, and the first not recorded (0: to
    // the show's end).
    long firstFrame = 1;
    long endFrame = 0;
    bool progress = true;       // --no-progress turns it off
    bool help = false;          // --help
    bool version = false;       // --version
};

// Parses the arguments after the program name. Returns true (with `help` set
// for --help, `version` for --version, `listChapters` for --chapters), or
// false with a one-line reason in `error` that names the option and what to
// give instead.
bool ParseRecorderOptions(const std::vector<std::string> &args, RecorderOptions *options, std::string *error);

// A whole number from 1 to `limit`, digits only; false for anything else.
bool ParseRecorderCount(const std::string &text, uint64_t limit, uint64_t *value);

// The --help text.
const char *RecorderUsage(void);
