// The sound card's outputs behind the stand-in: each a backend of its own
// (SDL's audio device in the SDL module, the offline sink of headless runs in
// platform/headless/, the page's worklet in platform/web/), reached through
// this table as pictures are through Host.
#pragma once
#include <cstdint>

#include "platform/audio.h"

struct AudioOutput {
    virtual ~AudioOutput() = default;
    // Opens near `wantRateHz` and `wantBufferFrames`, paused, pulling from
    // `source`. Returns true with what was obtained, or false when the output
    // cannot be had.
    virtual bool Open(int wantRateHz, int wantBufferFrames, AudioSource source, void *user, int *rateHz,
                      int *bufferFrames) = 0;
    // Stops and starts the pull while open.
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Holds off the output's own thread (where it has one) while the main
    // thread changes what the source reads.
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // Stops and closes; once it returns the output's thread is gone.
    virtual void Close() = 0;
    // True once the output has gone away for good (a device unplugged, the
    // page's audio taken away by the browser).
    virtual bool Lost() = 0;
    // Called on the program's thread at every wait and poll while open (the
    // page's output is fed from there).
    virtual void Poll() {}
    // The virtual clock has moved to `units` of `unitsPerSecond`; called
    // whether the output is open or not, while it is the one in use.
    virtual void PassTime(uint64_t units, uint64_t unitsPerSecond)
    {
        (void)units;
        (void)unitsPerSecond;
    }
};

// The headless backend's sound card for tests (TESSALY_AUDIO_WAV): a device
// that plays into the WAV file `path` (16-bit stereo, 44,100 Hz) on the
// show's clock, the frames of the time that passes while it plays. Null with
// the reason in `error` when the file cannot be made.
AudioOutput *WavFileAudioOutput(const char *path, char *error, int errorSize);

// Makes `output` the one the next AudioOpen uses (null: the backend's device,
// DeviceAudioOutput). An open output of another kind is closed first.
void AudioUseOutput(AudioOutput *output);
