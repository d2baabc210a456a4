// The stand-in's own side of the audio output.
#pragma once
#include <cstdint>

// The virtual clock has moved to `units` of `unitsPerSecond`: the output in
// use hears of it (the offline sink pulls the frames of the time passed).
void AudioPassTime(uint64_t units, uint64_t unitsPerSecond);

// Closes an output that has gone away, and lets the open one do its work on
// the program's thread. Called by MachinePoll and at every real-clock wait.
void AudioPoll(void);

// The timeline holds the output (`hold`): it stays paused whatever the
// program asks, and, with `pull`, the show's clock pulls the music it would
// have played and throws it away (a replay, a step, slow motion), so that it
// plays on from the show's time when let go. Returns once the music pulled
// while held so far has been pulled (it is pulled on a thread of its own).
void AudioHold(bool hold, bool pull);

// While `park` (a power cycle), a closed device is kept open and paused, and
// the next open with the same wishes takes it back; after it, the next close
// or open lets a device still kept go.
void AudioPark(bool park);
