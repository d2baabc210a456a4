// The show as the stand-in PC runs it: its entry, the cue sheet of its
// chapters, and the machine's run of it from power-on (platform/timeline.h
// has the viewer's side).
#pragma once

// What starts a chapter, as the stand-in sees the show run.
enum CueEvent {
    cueAny,           // (for `then`) whatever comes next
    cueShowStart,     // the switch to mode 13h
    cuePaletteLoad,   // all 256 DAC entries written since the write index was set to 0
    cueUnpacedFlip,   // a flip with no retrace waited for since the flip before
    cueKeyTest,       // a test or read of the keyboard
    cueRetraceWait,   // a wait for the retrace
    cueFileOpen,      // a data file opened for reading (`file` names it)
};

// A chapter of the show: its name and where it starts. It starts at the
// `count`th `event` since the chapter before it started (counting only events
// the show follows at once with `then`), on the first video frame after that
// event. A chapter the show may leave out (`optional`: a key that ends a
// scene at once) is empty when the next chapter's cue comes first: it starts
// where the next one does.
struct ChapterCue {
    const char *name;    // short, the same in every interface ("credits")
    const char *title;   // what it shows ("the credits")
    CueEvent event;
    const char *file;    // cueFileOpen: the file's name, else null
    int count;           // 1 or more
    CueEvent then;
    bool optional;
};

// The show: its entry and its chapters, in order.
struct ShowProgram {
    void (*main)(int argumentCount);   // does not return: the show ends the program
    const ChapterCue *chapters;
    int chapterCount;
};

// Powers the PC on and runs the show, from power-on to its end and through
// every rebuild of the PC that the timeline asks for (a seek back, the show
// mode's loop): the show is had afresh from the backend (ShowPowerOn) each
// time. `argumentCount` is main's argc. Does not return.
[[noreturn]] void MachineRun(int argumentCount);
