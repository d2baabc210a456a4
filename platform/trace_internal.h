// The stand-in's own side of the trace: opening and closing the file.
#pragma once

// Opens (truncates) the trace file; false when it cannot be written. The first
// write or close that fails later prints one line on stderr naming the file
// and the reason; the trace then stops, and the program goes on.
bool TraceOpen(const char *path);

// Flushes and closes it (a failure is reported as above); harmless when none
// is open.
void TraceClose(void);
