// The page's audio output: the page's worklet, fed from the program's thread
// at every wait (the page's program has no thread of its own for it).
#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "platform/audio_output.h"
#include "platform/backend.h"
#include "platform/clock.h"

EM_JS(int, PageAudioOpen, (int wantRateHz), { return Module.web.audioOpen(wantRateHz); });
EM_JS(void, PageAudioPause, (int paused), { Module.web.audioPause(paused); });
EM_JS(void, PageAudioClose, (void), { Module.web.audioClose(); });
EM_JS(int, PageAudioLost, (void), { return Module.web.audioLost(); });
EM_JS(int, PageAudioWanted, (void), { return Module.web.audioWanted(); });
EM_JS(void, PageAudioPush, (const int16_t *samples, int frames), { Module.web.audioPush(HEAP16, samples >> 1, frames); });

namespace {
// The music is mixed a retrace's worth at a time from the output's start, as
// the recorder's clock pulls it (a retrace at a time from the show's start,
// when the music starts too): the module player ramps its volumes in steps
// rounded anew at the start of each read, so the same reads give the same
// frames. What the page has not taken yet of the slice waits here.
struct PageOutput final : AudioOutput {
    AudioSource source = nullptr;
    void *sourceUser = nullptr;
    bool paused = true;
    int feedRateHz = 0;
    uint64_t feedRetraces = 0;       // retraces mixed since the output started
    std::vector<int16_t> feedSlice;  // one retrace's frames, stereo
    int feedSliceFrames = 0;
    int feedSliceTaken = 0;

    // The frames of the output's first `retraces` retraces.
    uint64_t FramesOfRetraces(uint64_t retraces) const
    {
        return static_cast<uint64_t>(static_cast<ClockWide>(retraces) * static_cast<unsigned>(feedRateHz) *
                                     vgaClocksPerRetrace / vgaPixelClockHz);
    }

    void RestartFeed()
    {
        feedRetraces = 0;
        feedSliceFrames = 0;
        feedSliceTaken = 0;
    }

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
        feedRateHz = rate;
        feedSlice.assign(static_cast<size_t>(FramesOfRetraces(1) + 1) * 2, 0);
        RestartFeed();
        *bufferFrames = std::clamp(wantBufferFrames, 1, 32768);
        return true;
    }
    // What was mixed ahead is dropped with a pause; the slices start again
    // with the output.
    void Pause() override
    {
        paused = true;
        RestartFeed();
        PageAudioPause(1);
    }
    void Resume() override
    {
        paused = false;
        RestartFeed();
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
        while (wanted > 0) {
            if (feedSliceTaken == feedSliceFrames) {
                feedSliceFrames =
                    static_cast<int>(FramesOfRetraces(feedRetraces + 1) - FramesOfRetraces(feedRetraces));
                feedSliceTaken = 0;
                ++feedRetraces;
                source(feedSlice.data(), feedSliceFrames, sourceUser);
            }
            int n = std::min(wanted, feedSliceFrames - feedSliceTaken);
            PageAudioPush(feedSlice.data() + static_cast<size_t>(feedSliceTaken) * 2, n);
            feedSliceTaken += n;
            wanted -= n;
        }
    }
};
}  // namespace

AudioOutput *DeviceAudioOutput(void)
{
    static PageOutput output;
    return &output;
}
