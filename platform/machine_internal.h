// The machine's side that its hosts and the stand-in's parts use.
#pragma once

struct Host;

// The host chosen at start.
Host *CurrentHost(void);

// Asks for an orderly end from outside: signal 0 for the window being closed,
// else the signal's number. Safe from a signal handler.
void MachineRequestAbort(int signal);

// A signal that ends the program in order (SIGINT, SIGTERM, SIGHUP, SIGQUIT)
// has arrived; MachinePoll acts on it. Safe from a signal handler.
void MachineSignalArrived(int signal);

// Runs the program's abort handler once (see MachineSetAbortHandler).
void MachineRunAbortHandler(void);

// The display the window was on has gone for good (its X server ended or
// restarted). Called on whichever thread met the loss; never returns. On the
// main thread the program ends here in order, as for a closed window but with
// the window let go without a word to the display: the exit steps (the music
// stops), the sound card's output, the terminal, the trace; then `line` on
// standard error and exit code 1. On another thread (the presenter) the end is
// handed to the main thread, which meets it at its next poll, and the calling
// thread waits there for good; should the main thread not end the program
// within 0.8 s (held up where it cannot poll), the waiting thread restores the
// terminal, says `line` and ends the program with exit code 1 itself.
[[noreturn]] void MachineDisplayLost(const char *line);

// Whether the display has been lost: the window must not speak to it again.
bool MachineDisplayIsLost(void);

// The stand-in's side of a power cycle (platform/show.cpp). At a power-off:
// the show's own exit steps run (the music stops), muted, and what the show
// held of the PC (the sound card's output, far memory) is let go. At a
// power-on after the first: every part of the PC the show sees is as at the
// machine's start, but the window, which stays open.
void MachinePowerOff(void);
void MachinePowerOn(void);

// The show starts on this power-on: the exit steps registered from now on
// are the show's.
void MachineShowStarts(void);
