// The sound card's output: a device that pulls 16-bit stereo frames from the
// music engine. Which output that is (SDL's audio device, the page's, or an
// offline sink that the virtual clock drives for the recorder and tests) is
// the stand-in's choice (platform/audio_output.h).
#pragma once
#include <cstdint>

// Fills `frames` interleaved stereo frames (left, right) at the open rate.
// Runs on the output's own thread with its lock held, or on the main thread
// inside a wait or a clock move.
typedef void (*AudioSource)(int16_t *samples, int frames, void *user);

// Opens the output near `wantRateHz` and `wantBufferFrames`, paused. Returns 0
// and what was obtained, or -1 when the device cannot be opened or
// `wantBufferFrames` is not a power of two from 1 to 32768 (SDL's device takes
// no other: it rounds another up and fills a buffer of the size asked for with
// the rounded one).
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

// 1 while the output is open. An output that disappears (SDL's
// device-removed case) is closed at the next poll of the stand-in, and the
// output then reads as closed: the show goes on in silence.
int AudioIsOpen(void);
