// The recorder's clock arithmetic: video frames and audio samples on the
// virtual retrace clock, in whole numbers so that nothing drifts.
#pragma once
#include <cstdint>
#include <string>

// A frame rate as a fraction, frames = num / den per second.
struct FrameRate {
    uint64_t num;
    uint64_t den;
};

// The VGA's own rate, 25,175,000 / 359,200 (about 70.086): one frame per retrace.
constexpr FrameRate nativeFrameRate = {25175000, 359200};

// True when `rate` is the VGA's own rate (whatever fraction spells it).
bool IsNativeFrameRate(const FrameRate &rate);

// Parses "60", "59.94", "30000/1001" or "70.086" (taken as the VGA's exact
// rate, as is anything within 0.001 of it). Refuses 0, negatives, junk and
// rates above the VGA's (they could only repeat frames). Returns true, or
// false with a reason in `error`.
bool ParseFrameRate(const std::string &text, FrameRate *rate, std::string *error);

// The retrace (counted from 0 at the first recorded one) that is on screen at
// the start of video frame `frame` (from 0) at `rate`: the newest retrace at
// or before the frame's time.
uint64_t RetraceOfVideoFrame(const FrameRate &rate, uint64_t frame);

// How many video frames at `rate` a recording of `retraces` retraces gives:
// every frame whose time falls inside it.
uint64_t VideoFramesOfRetraces(const FrameRate &rate, uint64_t retraces);

// The audio sample (frame of left and right) at which retrace `retrace` of the
// clock begins, at `rateHz`: floor(retrace x 359,200 x rateHz / 25,175,000).
uint64_t SampleAtRetrace(uint64_t retrace, int rateHz);

// "0:05", "1:12": whole seconds as minutes and seconds.
std::string MinutesSeconds(uint64_t seconds);
