// The watch: a thread that keeps the recorder from waiting for ever on its
// programs. An ffmpeg that takes nothing for the stall bound is ended and the
// run fails. After a signal the encoders are told to stop at once (the show's
// thread must not wait on a full queue), the programs still running after
// the grace are ended, and after the limit every one is.
#pragma once
#include <string>
#include <vector>

#include "record/video.h"

// The stall bound in seconds (recordStallSeconds unless set).
void WatchSetStallSeconds(double seconds);
double WatchStallSeconds(void);

// Starts watching the programs of the recording and of `video` (null: none).
void WatchStart(VideoEncoder *video);

// Ends the watch; returns the tasks it ended for taking nothing.
std::vector<std::string> WatchEnd(void);
