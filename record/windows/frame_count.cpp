// The frame count on Windows: no second process plays the show (Windows has
// no fork to start one where the recorder stands), so the progress report
// has no total but one known before the recording.
#include "record/frame_count.h"

#include "record/recorder.h"

pid_t RecorderStartFrameCount(void)
{
    return -1;
}

namespace {
uint64_t knownFrames = 0;
}  // namespace

uint64_t CountedFrames(void)
{
    return knownFrames;
}

void KnowFrameCount(uint64_t videoFrames)
{
    knownFrames = videoFrames;
}

void StopFrameCount(void) {}
