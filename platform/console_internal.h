// The console's side that the machine's exit uses.
#pragma once

// The terminal's mode before a raw key read changed it; restored at exit.
void TerminalRestore(void);
