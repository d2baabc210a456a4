// The stand-in PC as a whole: its settings, start and the program's exit.
#pragma once
#include <cstdint>

#include "platform/shared/window_settings.h"

enum DisplayKind { displayWindow, displayNone };
enum ClockKind { clockReal, clockVirtual };
enum PaceKind { pacePeriod, paceFast };

// How the stand-in is set up; read once at start.
struct MachineSettings {
    DisplayKind display = displayWindow;
    ClockKind clock = clockReal;
    PaceKind pace = pacePeriod;
    const char *traceFile = nullptr;   // null: no trace
    const char *keyScript = nullptr;   // null: no key script
    long failAlloc = 0;                // 0: every far block request succeeds
    const char *controlScript = nullptr;   // null: no control script (the viewer's timeline)
    const char *start = nullptr;       // null: the show's start; else a chapter or a time
    bool startPaused = false;          // the run opens paused where it starts
    const char *resume = nullptr;      // null: a run of its own; else a saved state of the timeline
    bool loop = false;                 // the show mode: the show again and again
    const char *audioWav = nullptr;    // for tests: the sound card plays into this WAV file
    const char *dataFolder = nullptr;  // the one folder of the data files; null: the search (platform/files.h)
    WindowSettings window{};           // the window's own (and the page's screenshots)
};

// Fills `settings` from the TESSALY_* variables. Returns 1, or 0 with a one-line
// reason in `error` when a value is not understood.
int ReadMachineSettings(MachineSettings *settings, char *error, int errorSize);

// Starts the stand-in: clocks, trace, key script, signal handling. Returns 1,
// or 0 with a one-line reason in `error` (a malformed key script, a trace file
// that cannot be written).
int MachineStart(const MachineSettings *settings, char *error, int errorSize);

// The settings in force.
const MachineSettings *Machine(void);

// Ends the program with `code`: closes the window and the audio device,
// restores the terminal, finishes the trace, then exits.
[[noreturn]] void MachineExit(int code);

// Registers a step that MachineExit runs before the stand-in shuts down
// (last registered runs first). At most 8.
void MachineAtExit(void (*step)(void));

// The program's own orderly stop for an abort from outside (window closed,
// SIGINT, SIGTERM, SIGHUP, SIGQUIT): it runs first, then the stand-in ends
// the program with exit code 1 (window) or by the signal. Null: none.
void MachineSetAbortHandler(void (*handler)(void));

// The signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) that has asked the program
// to stop, from the moment it arrives, before MachinePoll has seen it; 0 when
// none has. Safe to call from any thread.
int MachineStopSignal(void);

// Called by every wait and poll: handles window events and pending signals.
void MachinePoll(void);
