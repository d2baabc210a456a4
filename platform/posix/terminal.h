// The terminal's mode around a raw key read, as the stop and continue
// signals need it (platform/posix/process.cpp).
#pragma once

// For a stop (SIGTSTP): puts the mode from before a raw key read in progress
// back, leaving the read in progress. Safe in a signal handler.
void TerminalSuspend(void);

// For a continue (SIGCONT): puts the raw mode back for a key read still in
// progress, when the process is in the terminal's foreground. Safe in a
// signal handler.
void TerminalResume(void);
