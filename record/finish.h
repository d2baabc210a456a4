// The recording's end: the exit step that finishes every output and says what
// failed, and the exit code the recorder ends with.
#pragma once

// The exit step (MachineAtExit): everything the show's end leaves to do.
void RecorderFinish(void);

// Ends the process with the recording's result (std::atexit, after the
// stand-in has closed the trace).
void RecorderExitWithResult(void);
