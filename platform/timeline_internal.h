// The stand-in's own side of the timeline: what its parts tell it, and what
// they ask of it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keyscript.h"
#include "platform/show.h"

// The PC is being rebuilt: thrown from a wait or a poll by the timeline,
// through the show's code, and caught by MachineRun, which powers the PC off
// and on again.
struct PowerCycle {};

// How the timeline can rebuild the PC (MachineRun says at the first
// power-on): not at all; by a power cycle, the show had afresh (PowerCycle
// thrown to MachineRun); or by starting the process afresh with the
// timeline's state (TimelineSave, ProcessRestart in platform/backend.h), the
// way of a program whose show cannot be had afresh.
enum class Rebuilds { never, powerCycle, restart };

// One item of a control script: after the Nth flip of the run as it is seen.
struct ControlItem {
    long flip;
    std::string action;   // as written: "pause", "seek:2000", "chapter:credits", ...
};

// Parses a control script (TESSALY_CONTROL): N:ACTION items as the key script
// has them. Returns true, or false with a reason in `error`.
bool ParseControlScript(const std::string &script, std::vector<ControlItem> *items, std::string *error);

// At the machine's start: the key script (the history's first keys), the
// control script and whether the show loops (the show mode).
void TimelineStart(const std::vector<KeyScriptItem> &keys, const std::vector<ControlItem> &controls, bool loop);

// Where the run starts (and each loop): a frame, or a chapter's start (-1:
// none); both none, at the show's start.
void TimelineStartAt(long frame, int chapter);

// At the first power-on: the start setting and the control script's chapters
// read against the show's chapters, and how the PC can be rebuilt. `paused`: the
// run opens paused where it starts (its first frame, or the start setting's).
// A run resumed from a saved state starts where the state says. Returns
// true, or false with a one-line reason in `error`.
bool TimelineCheck(const ShowProgram *show, Rebuilds rebuilds, const char *start, bool paused, std::string *error);

// The whole state the timeline keeps over a rebuild of the PC, as one line
// of text: the show's history (the keys with their points of the show, the
// console's input bytes, how much the console has printed), the control
// script's place and the flips seen, where the next power-on goes (and where
// a look ahead goes after it) with the speed, the chapters and last frame
// known, and the loop's settings.
std::string TimelineSave(void);

// Takes a state TimelineSave wrote, at the machine's start after
// TimelineStart: the run then starts where the state says, as the rebuilt PC
// would have. Returns false, changing nothing, for a text that is not one.
bool TimelineRestore(const std::string &state);

// At each power-on, the show's chapters (from its program); at each
// power-off, everything muted until the next.
void TimelinePowerOn(const ShowProgram *show);
void TimelinePowerOff(void);

// True while the PC is being rebuilt: nothing is traced, printed, shown or
// heard, the host's events wait, and the clock is virtual.
bool TimelineMuted(void);

// The clock has passed retrace number `retrace` (from its start).
void TimelineRetrace(uint64_t retrace);

// The show switches to `mode` (before the switch is made).
void TimelineModeSet(uint8_t mode);

// A flip has been done; `paced` when a retrace was waited for since the one
// before.
void TimelineAfterFlip(bool paced);

// The show begins (`begin`) or ends a test or read of the keyboard.
void TimelineKeyTest(bool begin);

// A key typed (the window's, the page's), before it joins the queue: it
// becomes part of the show's history.
void TimelineKeyTyped(unsigned char key);

// The show waits for the retrace.
void TimelineRetraceWait(void);

// All 256 DAC entries have been written since the write index was set to 0.
void TimelinePaletteLoad(void);

// A data file has been opened for reading.
void TimelineFileOpened(const char *name);

// Whether the console's next print is to be printed: not when a rebuilt PC
// prints it again (it was printed before), nor in a look ahead.
bool TimelineConsolePrint(void);

// The console's input, as the show's history keeps it: returns true with
// the next byte the console read at this point of the show before (a replay),
// or false when it is to be read now; then TimelineConsoleRead records it.
bool TimelineConsoleReplay(int *value);
void TimelineConsoleRead(int value);

// Acts on what was asked (TimelineDo, the control script); may rebuild the PC.
// Called by MachinePoll.
void TimelineAct(void);

// The program is about to end with MachineExit: a run that only looks ahead
// (for the chapters' starts) is powered off instead.
void TimelineExit(void);

// The number of flips since power-on, as the key script counts them.
long TimelineShowFlips(void);
