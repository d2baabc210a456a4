// The page's audio output: the page's worklet, fed from the program's thread
// at every wait (the page's program has no thread of its own for it).
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/audio_output.h"
#include "platform/backend.h"

EM_JS(int, PageAudioOpen, (int wantRateHz), { return Module.web.audioOpen(wantRateHz); });
EM_JS(void, PageAudioPause, (int paused), { Module.web.audioPause(paused); });
EM_JS(void, PageAudioClose, (void), { Module.web.audioClose(); });
EM_JS(int, PageAudioLost, (void), { return Module.web.audioLost(); });
EM_JS(int, PageAudioWanted, (void), { return Module.web.audioWanted(); });
EM_JS(void, PageAudioPush, (const int16_t *samples, int frames), { Module.web.audioPush(HEAP16, samples >> 1, frames); });

namespace {
struct PageOutput final : AudioOutput {
    AudioSource source = nullptr;
    void *sourceUser = nullptr;
    bool paused = true;
    std::vector<int16_t> frames;   // what is handed to the page at a poll

    // The page's output is pulled from the main thread, a little at a time,
    // at every poll: the mixing buffer may be of any size.
    bool Open(int wantRateHz, int wantBufferFrames, AudioSource pull, void *user, int *rateHz,
              int *bufferFrames) override
    {
        int rate = PageAudioOpen(wantRateHz);
        if (rate <= 0) return false;
        source = pull;
        sourceUser = user;
        paused = true;
        *rateHz = rate;
        *bufferFrames = std::clamp(wantBufferFrames, 1, 32768);
        return true;
    }
    void Pause() override
    {
        paused = true;
        PageAudioPause(1);
    }
    void Resume() override
    {
        paused = false;
        PageAudioPause(0);
    }
    // The page's output has no thread of its own.
    void Lock() override {}
    void Unlock() override {}
    void Close() override
    {
        PageAudioClose();
        paused = true;
        source = nullptr;
        sourceUser = nullptr;
    }
    bool Lost() override { return PageAudioLost() != 0; }

    // Tops the page's queue up to its target from the source.
    void Poll() override
    {
        if (paused || !source) return;
        int wanted = PageAudioWanted();
        if (wanted <= 0) return;
        frames.resize(static_cast<size_t>(wanted) * 2);
        source(frames.data(), wanted, sourceUser);
        PageAudioPush(frames.data(), wanted);
    }
};
}  // namespace

AudioOutput *DeviceAudioOutput(void)
{
    static PageOutput output;
    return &output;
}
