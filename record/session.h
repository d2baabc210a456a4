// The recording under way: what the recorder's parts share (its options, its
// video, its progress report and its result). Each part keeps the rest of
// its state to itself.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "record/options.h"
#include "record/progress.h"
#include "record/video.h"

struct Session {
    RecorderOptions options;                  // every path absolute
    const uint8_t (*font)[8] = nullptr;       // the PC's 8 x 8 characters, for the contact sheet; null: none
    std::string ffmpegPath;                   // found for --video
    int stretchEncoders = 0;                  // stretches encoded at once; 0: as the cores allow
    std::unique_ptr<VideoEncoder> video;      // --video
    Progress progress;
    std::chrono::steady_clock::time_point started;
    std::vector<std::string> errors;          // said at the end, one line each
    int exitCode = 0;
};

// The one recording of the process (recorder.cpp).
extern Session session;

// Notes an output that failed: its line is said at the end and the exit code is 1.
void Fail(const std::string &text);
