// The console's side that the machine's exit and its signal handlers use.
#pragma once

// The terminal's mode before a raw key read changed it; restored at exit.
void TerminalRestore(void);

// For a stop (SIGTSTP): puts the mode from before a raw key read in progress
// back, leaving the read in progress. Safe in a signal handler.
void TerminalSuspend(void);

// For a continue (SIGCONT): puts the raw mode back for a key read still in
// progress, when the process is in the terminal's foreground. Safe in a
// signal handler.
void TerminalResume(void);
