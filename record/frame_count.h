// The frame count for the progress report: a second process plays the same
// show with no outputs and says how many retraces it recorded
// (RecorderStartFrameCount in record/recorder.h starts it).
#pragma once
#include <cstdint>

// The video frames the whole show gives at the recording's rate, once the
// counting process has said; 0 until then (or without one).
uint64_t CountedFrames(void);

// The video frames of the recording, known before it starts (a range, from
// the run that found the chapters): no counting process is needed.
void KnowFrameCount(uint64_t videoFrames);

// Ends the counting process if it is still running and waits for it.
void StopFrameCount(void);
