// The stand-in's own side of the audio output.
#pragma once
#include <cstdint>

// The virtual clock has moved to `units` of `unitsPerSecond`: the offline
// sink gets the frames of the time passed. Nothing without a sink.
void AudioPassTime(uint64_t units, uint64_t unitsPerSecond);

// Notices a device that has gone away and closes it. Called by MachinePoll.
void AudioPoll(void);
