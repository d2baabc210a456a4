// The viewer's timeline: pause, step, seek, chapters and slow motion, on the
// stand-in's one clock. The show never learns of it: a seek rebuilds the PC
// (platform/show.h) and replays it, muted and on the virtual clock, with the
// keys typed so far, up to the frame asked for.
//
// A position is a video frame as the recorder counts them: frame 1 is the
// first retrace after the switch to mode 13h, and each retrace in mode 13h
// after it is the next; its time is (frame - 1) / retraceHz.
#pragma once
#include <cstdint>

// What a host (a window's keys), a control script or a test asks.
enum TimelineAction {
    timelinePause,
    timelineResume,
    timelineTogglePause,
    timelineStep,       // one frame forward, then paused
    timelineBack,       // one frame back, then paused
    timelineSeek,       // to frame `value`
    timelineSeekBy,     // by `value` frames, either way
    timelineChapter,    // to the start of chapter `value` (from 0)
    timelineNextChapter,
    timelinePreviousChapter,
    timelineSpeed,      // `value` 1, 2 or 4: normal speed, 1/2, 1/4
    timelineLoop,       // the show mode's loop on (`value` 1) or off (0)
};

// Asks for `action`; done when the stand-in next has the show in hand (at
// the next wait or poll). Main thread only.
void TimelineDo(TimelineAction action, long value);

constexpr int timelineMostChapters = 16;

// Where the show stands, for a host's overlay.
struct TimelineView {
    bool inShow;                 // a frame has been shown
    long frame;                  // the frame on screen
    long lastFrame;              // 0: not known yet
    bool paused;
    int speedDivisor;            // 1, 2 or 4
    int chapter;                 // the chapter of `frame`, -1 before the first
    int chapterCount;
    const char *chapterNames[timelineMostChapters];
    long chapterStarts[timelineMostChapters];   // 0: not known yet
    bool canSeekBack;            // the PC can be rebuilt
    bool loop;                   // the show mode's loop is on (Esc ends the program)
};

// The timeline now. Main thread only.
void TimelineState(TimelineView *view);

// Frames and seconds, at the VGA's 70.086 Hz.
double FrameSeconds(long frame);
long FrameAtSeconds(double seconds);

struct ChapterCue;

// Reads a place in the show, as TESSALY_START (and the recorder's --from and
// --to) take it: one of `chapters`' names (`chapter` its index, `frame` 0),
// seconds ("12.5") or minutes and seconds ("1:02.5") (`frame` the frame on
// screen then, `chapter` -1). Returns true, or false when it is none.
bool ParseStart(const char *text, const ChapterCue *chapters, int chapterCount, long *frame, int *chapter);
