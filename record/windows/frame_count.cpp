// The frame count on Windows: no second process plays the show (Windows has
// no fork to start one where the recorder stands), so the progress report
// has no total.
#include "record/frame_count.h"

#include "record/recorder.h"

pid_t RecorderStartFrameCount(void)
{
    return -1;
}

uint64_t CountedFrames(void)
{
    return 0;
}

void StopFrameCount(void) {}
