// Watching the virtual VGA from outside the program (the recorder).
#pragma once
#include <cstdint>

// Called at every retrace the clock passes, in order, numbered from 1; the
// observer reads VideoMemory, DacBytes and BiosVideoMode as they stand at that
// moment. It is called once the timeline has counted the retrace (its frame
// is TimelineState's, platform/timeline.h), and not for the retraces of a
// muted replay (a start or a seek) before the frame it goes to. Null removes
// it.
void SetRetraceObserver(void (*observer)(uint64_t retrace, void *user), void *user);
