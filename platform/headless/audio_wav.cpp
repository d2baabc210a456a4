// A sound card for tests: the device plays into a WAV file on the show's
// clock, as a real one would play to the speakers, so that what a run makes
// heard (after a seek, a pause, slow motion) can be compared with the
// recorder's music sample for sample.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock_internal.h"
#include "platform/shared/wav.h"

namespace {
constexpr int wavRateHz = 44100;   // the recorder's

struct WavDevice final : AudioOutput {
    WavFile wav;
    AudioSource source = nullptr;
    void *sourceUser = nullptr;
    bool playing = false;
    uint64_t playedTo = 0;   // the show's time, in clock units, played so far
    std::vector<int16_t> scratch;

    bool Open(int, int wantBufferFrames, AudioSource pull, void *user, int *rateHz, int *bufferFrames) override
    {
        source = pull;
        sourceUser = user;
        playing = false;
        *rateHz = wavRateHz;
        *bufferFrames = wantBufferFrames;
        return true;
    }
    void Pause() override
    {
        Play(ClockUnits());
        playing = false;
    }
    void Resume() override
    {
        playing = true;
        playedTo = ClockUnits();
    }
    void Lock() override {}
    void Unlock() override {}
    void Close() override
    {
        playing = false;
        source = nullptr;
        sourceUser = nullptr;
        WavFlush(&wav);
    }
    bool Lost() override { return false; }
    void PassTime(uint64_t units, uint64_t) override { Play(units); }

    // The frames of the time from playedTo to `units`, while playing.
    void Play(uint64_t units)
    {
        if (!playing || !source || units <= playedTo) return;
        uint64_t frames = FramesInClockUnits(units, wavRateHz, clockUnitsPerSecond) -
                          FramesInClockUnits(playedTo, wavRateHz, clockUnitsPerSecond);
        playedTo = units;
        scratch.resize(static_cast<size_t>(frames) * 2);
        if (frames == 0) return;
        source(scratch.data(), static_cast<int>(frames), sourceUser);
        WavWrite(&wav, scratch.data(), frames);
        WavFlush(&wav);
    }
};

WavDevice device;
}  // namespace

AudioOutput *WavFileAudioOutput(const char *path, char *error, int errorSize)
{
    std::string why;
    if (!WavOpen(&device.wav, path, wavRateHz, &why)) {
        std::snprintf(error, static_cast<size_t>(errorSize), "%s", why.c_str());
        return nullptr;
    }
    return &device;
}
