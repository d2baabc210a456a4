// The machine's side that its hosts and the stand-in's parts use.
#pragma once

struct Host;

// The host chosen at start.
Host *CurrentHost(void);

// Asks for an orderly end from outside: signal 0 for the window being closed,
// else the signal's number. Safe from a signal handler.
void MachineRequestAbort(int signal);

// Runs the program's abort handler once (see MachineSetAbortHandler).
void MachineRunAbortHandler(void);
