// What a backend gives the stand-in. The stand-in's parts call these; each
// program links one backend for them (platform/CMakeLists.txt: the desktop's
// platform/desktop/ with platform/posix/, or the page's platform/web/), the
// way a null driver is chosen by linking its file. Nothing here is chosen at
// run time but through the settings.
#pragma once
#include <chrono>
#include <cstddef>

struct AudioOutput;
struct Host;
struct ShowProgram;

// The display of TESSALY_DISPLAY=window: the SDL window (its module loaded at
// the first open) or the page's canvas.
Host *WindowHost(void);

// The sound card's device: SDL's audio device (its module loaded at the first
// open) or the page's audio worklet.
AudioOutput *DeviceAudioOutput(void);

// The folder this program's file is in, without a trailing slash: from the
// kernel's /proc/self/exe on Linux, GetModuleFileName on Windows (with '/'
// between its folders there too), never the current folder or a search path. Empty where the system does not say (the page has no file).
// Worked out at the first call; the text stays the program's.
const char *ProgramFolder(void);

// The program's name as its messages start: its file's name without the
// folder (and on Windows without .exe).
const char *ProgramName(void);

// Sleeps on the real clock until `when`, handing the thread back to the
// browser meanwhile on the page. A time already past returns at once.
void SleepUntil(std::chrono::steady_clock::time_point when);

// Blocks until standard input has a character ready or has ended (the page,
// whose input never blocks a read); returns at once where reads block.
void ConsoleAwaitInput(void);

// A fresh key from the keyboard in mode 3: raw, no echo, what a typed line
// left behind dropped first; -1 when none can come. -2 when input is a
// stream rather than a keyboard (standard input not a terminal, the page
// playing given input): the console then reads the stream's next character.
int ConsoleFreshKey(void);

// Text mode's clear of the text screen, when standard output is one: the
// ANSI clear on a terminal (and the page's panel), the console API's on a
// Windows console; nothing for a file or a pipe.
void ConsoleClearScreen(void);

// Puts the terminal's mode back as it was before a raw key read changed it
// (the exit path); nothing when it was not changed.
void TerminalRestore(void);

// The process's side at the machine's start: standard streams that started
// closed read as the null device, and the signals that end the program in
// order (SIGINT, SIGTERM, SIGHUP, SIGQUIT) reach MachineSignalArrived.
void ProcessStart(void);

// From then on, a write to a pipe or socket that has closed fails instead of
// ending the program (the window's X connection needs this).
void ProcessIgnoreBrokenPipes(void);

// Ends the process by `signal`, as its default action would, without a core
// file, also while the signal is held.
[[noreturn]] void ProcessEndBySignal(int signal);

// The show at power-on, every global of it at its start value; null with a
// one-line reason in `error` when it cannot be had. `again` for every
// power-on after the first. Supplied by what the program links for its show:
// the show's own module, loaded afresh each time (platform/posix/
// show_module.cpp), or the show linked into the program, which cannot be had
// afresh (intro/show_linked.cpp).
const ShowProgram *ShowPowerOn(bool again, char *error, size_t errorSize);

// The show's code has left the stack for good: it may be let go before the
// next power-on.
void ShowPowerOff(void);

// Whether a later power-on can give the show afresh.
bool ShowCanPowerCycle(void);

// Whether the program can start afresh as a new process of the same program
// with the same settings, the page's way to rebuild the PC (the page starts
// a new instance of its WebAssembly); not on the desktop, whose show is had
// afresh instead.
bool ProcessCanRestart(void);

// Ends this process without a word, its window and sound card's output left
// to the new one, and starts the program afresh with the timeline's saved
// `state` as TESSALY_RESUME. Only where ProcessCanRestart says so.
[[noreturn]] void ProcessRestart(const char *state);
