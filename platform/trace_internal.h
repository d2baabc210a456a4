// The stand-in's own side of the trace: opening and closing the file.
#pragma once

// Opens (truncates) the trace file; false when it cannot be written.
bool TraceOpen(const char *path);

// Flushes and closes it; harmless when none is open.
void TraceClose(void);
