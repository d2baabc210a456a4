// The recorder: watches the virtual VGA and the sound card's output while the
// show plays headless and turns them into video, PNG and WAV files.
#pragma once
#include <cstdint>
#include <string>
#include <sys/types.h>

#include "platform/machine.h"
#include "record/options.h"

// The sample rate of the recorded music.
constexpr int recordRateHz = 44100;

// How long an ffmpeg may take no frames (or not end once it has them all)
// before it is ended and the recording fails; TESSALY_RECORD_STALL_SECONDS
// sets another bound.
constexpr int recordStallSeconds = 30;

// After a signal, how long the encoders have to finish what they hold, and
// how long the recorder waits for its programs at all before it ends them.
constexpr double recordStopGraceSeconds = 0.4;
constexpr double recordStopLimitSeconds = 0.85;

// Gets the outputs ready before the show: finds ffmpeg for --video, makes
// every path absolute, makes the --frames folder, checks that every file can
// be written, makes the private folder for the video's own files and checks
// that ffmpeg can make its container, and enters the --data folder. Returns
// 0, or the exit code (1: an output cannot be made; 2: the options ask for
// what cannot be) with a one-line reason that says what to do.
int RecorderPrepare(RecorderOptions *options, std::string *error);

// The stand-in's settings for a recording: no display, the virtual clock,
// period pace, the trace and the key script of `options`, and its --from as
// the start when the range starts after the show's first frame.
MachineSettings RecorderMachineSettings(const RecorderOptions &options);

// Removes the empty files and the folders RecorderPrepare made, for a run
// that stops before the show.
void RecorderGiveUp(void);

// Starts a second process that plays the same show with no outputs, only to
// count its frames for the progress report. Returns 0 in that process, which
// must then start the stand-in (with no trace) and play the show; in the
// recorder it returns the process's id (or -1 when none could be made).
pid_t RecorderStartFrameCount(void);

// Sets up the recording of the show about to be played (after MachineStart):
// the retrace observer, the audio sink, the workers that write the files, and
// the exit step that finishes them and sets the exit code. `font` is the PC's
// 8 x 8 character table for the contact sheet's labels (null: no labels).
// Returns true, or false with the reason in `error`.
bool RecorderStart(const RecorderOptions &options, const uint8_t (*font)[8], std::string *error);
