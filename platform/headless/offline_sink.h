// The offline sink: the sound card's output as headless runs hear it, pulled
// by the virtual clock instead of a device (the recorder and tests).
#pragma once
#include <cstdint>

// Before AudioOpen: no device is opened; instead, every move of the virtual
// clock pulls the frames of the time passed, at `rateHz`, and hands them to
// `sink`: from the source while the output is open and started, silence
// otherwise, so the sink hears every moment from this call on. Null `sink`
// goes back to the device.
void AudioUseOfflineSink(int rateHz, void (*sink)(const int16_t *samples, int frames, void *user), void *user);
