// The recorder's frames: each retrace of mode 13h becomes video frames, handed
// to the video, the PNG writers (--frames, --shot) and the contact sheet.
#pragma once
#include <cstdint>

// The recorded span of the show: retraces `first` to `last` of the clock.
// Video frames are numbered as the show's (from 1 at its first frame, at the
// recording's rate), also when the recording starts later (--from).
struct RecordedSpan {
    uint64_t retraces = 0;      // recorded so far; 0: the show has not entered mode 13h yet
    uint64_t first = 0, last = 0;
    bool ended = false;         // the show has left mode 13h (or the recording ended)
    uint64_t framesBefore = 0;  // the show's video frames before the first recorded
    uint64_t videoFrames = 0;   // video frames made of them
};
extern RecordedSpan recordedSpan;

// The show's number of the video frame `made` (from 1) of the recording.
uint64_t ShowVideoFrame(uint64_t made);

// Gets the PNG writers ready when the options ask for PNGs (after the
// session's options and video are set).
void FramesStart(void);

// The retrace observer (SetRetraceObserver). At the first frame of --to the
// recording is complete: it ends the program (MachineExit).
void OnRetrace(uint64_t retrace, void *);

// How many frames every output has taken so far, for the progress report.
uint64_t FramesWritten(void);

// The recording ends here: no more frames are taken. Returns true when the
// show was stopped while in mode 13h, before its end.
bool FramesStop(void);

// Waits for the video's encoders and the PNG writers to take every frame
// they were given, keeping the progress report going.
void FramesDrain(void);

// Fails the run for a PNG that could not be written and for each --shot
// whose frame never came.
void FramesReport(void);

// Writes the --contact-sheet, if asked for; fails the run when it cannot.
void FramesWriteSheet(void);
