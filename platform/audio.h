// The sound card's output: a device that pulls 16-bit stereo frames from the
// music engine, either SDL's audio device or an offline sink that the virtual
// clock drives (the recorder and tests).
#pragma once
#include <cstdint>

// Fills `frames` interleaved stereo frames (left, right) at the open rate.
// Runs on the audio thread with the device's lock held, or on the main thread
// inside a clock wait for the offline sink.
typedef void (*AudioSource)(int16_t *samples, int frames, void *user);

// Opens the output near `wantRateHz` and `wantBufferFrames`, paused. Returns 0
// and what was obtained, or -1 when the device cannot be opened.
int AudioOpen(int wantRateHz, int wantBufferFrames, AudioSource source, void *user, int *rateHz,
              int *bufferFrames);

// Starts (0) or pauses (1) the pull.
void AudioPause(int paused);

// Holds off the audio thread while the main thread changes what it reads.
void AudioLock(void);
void AudioUnlock(void);

// Stops and closes the output; nothing when it is not open. Also run at exit.
// Once it returns, the audio thread is gone.
void AudioClose(void);

// 1 while the output is open. A device that disappears (SDL's device-removed
// case) is closed at the next poll of the stand-in, and the output then
// reads as closed: the show goes on in silence.
int AudioIsOpen(void);

// Before AudioOpen: no device is opened; instead, every move of the virtual
// clock pulls the frames of the time passed, at `rateHz`, and hands them to
// `sink`: from the source while the output is open and started, silence
// otherwise, so the sink hears every moment from this call on. Null `sink`
// goes back to the device.
void AudioUseOfflineSink(int rateHz, void (*sink)(const int16_t *samples, int frames, void *user), void *user);
