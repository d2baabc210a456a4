// The sound card's output: SDL's audio device pulling 16-bit stereo frames
// from its callback, or the offline sink that the virtual clock drives.
#include "platform/audio.h"

#ifdef __EMSCRIPTEN__
#include "platform/web/web.h"
#else
#include <SDL.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio_internal.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace {
AudioSource source = nullptr;
void *sourceUser = nullptr;
bool isOpen = false;
bool paused = true;
#ifdef __EMSCRIPTEN__
int device = 0;   // 1 while the page's output is open
#else
SDL_AudioDeviceID device = 0;   // 0 with the offline sink
#endif

void (*sink)(const int16_t *, int, void *) = nullptr;
void *sinkUser = nullptr;
int sinkRateHz = 0;
int openBufferFrames = 0;
uint64_t sinkFramesDone = 0;   // frames handed to the sink, counted from clock time 0
std::vector<int16_t> sinkScratch;

#ifndef __EMSCRIPTEN__
// Runs on SDL's audio thread, with the device's lock held.
void Pull(void *, Uint8 *stream, int bytes)
{
    source(reinterpret_cast<int16_t *>(stream), bytes / 4, sourceUser);
}
#endif
}  // namespace

int AudioOpen(int wantRateHz, int wantBufferFrames, AudioSource pull, void *user, int *rateHz, int *bufferFrames)
{
    AudioClose();
    source = pull;
    sourceUser = user;
    paused = true;
    if (sink) {
        openBufferFrames = std::max(1, wantBufferFrames);
        *rateHz = sinkRateHz;
        *bufferFrames = openBufferFrames;
        isOpen = true;
        return 0;
    }
#ifdef __EMSCRIPTEN__
    // The page's output is pulled from the main thread, a little at a time,
    // at every poll (AudioPoll): the mixing buffer may be of any size.
    if (WebAudioOpen(wantRateHz, rateHz) != 0) return -1;
    device = 1;
    *bufferFrames = std::clamp(wantBufferFrames, 1, 32768);
    openBufferFrames = *bufferFrames;
    isOpen = true;
    return 0;
#else
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = wantRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(std::clamp(wantBufferFrames, 1, 32768));
    want.callback = Pull;
    SDL_AudioSpec have;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return -1;
    }
    *rateHz = have.freq;
    *bufferFrames = have.samples;
    openBufferFrames = have.samples;
    isOpen = true;
    return 0;
#endif
}

void AudioPause(int pause)
{
    if (!isOpen) return;
    paused = pause != 0;
#ifdef __EMSCRIPTEN__
    if (device) WebAudioPause(pause);
#else
    if (device) SDL_PauseAudioDevice(device, pause);
#endif
}

void AudioLock(void)
{
#ifndef __EMSCRIPTEN__   // the page's output has no thread of its own
    if (device) SDL_LockAudioDevice(device);
#endif
}

void AudioUnlock(void)
{
#ifndef __EMSCRIPTEN__
    if (device) SDL_UnlockAudioDevice(device);
#endif
}

void AudioClose(void)
{
    if (!isOpen) return;
    if (device) {
#ifdef __EMSCRIPTEN__
        WebAudioClose();
#else
        // Paused first: what is still queued is never heard, so nothing waits
        // for it to play out. The close joins the audio thread before it
        // returns.
        SDL_PauseAudioDevice(device, 1);
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
#endif
        device = 0;
    }
    isOpen = false;
    paused = true;
    source = nullptr;
    sourceUser = nullptr;
}

int AudioIsOpen(void)
{
    return isOpen ? 1 : 0;
}

void AudioUseOfflineSink(int rateHz, void (*to)(const int16_t *samples, int frames, void *user), void *user)
{
    sink = to;
    sinkUser = user;
    sinkRateHz = rateHz;
    sinkFramesDone = static_cast<uint64_t>(std::floor(ClockSeconds() * rateHz));
}

void AudioPassTime(uint64_t units, uint64_t unitsPerSecond)
{
    if (!sink || sinkRateHz <= 0) return;
    uint64_t due = static_cast<uint64_t>(static_cast<ClockWide>(units) * static_cast<unsigned>(sinkRateHz) /
                                         unitsPerSecond);
    while (sinkFramesDone < due) {
        // As a device would: a buffer at a time.
        uint64_t buffer = static_cast<uint64_t>(openBufferFrames > 0 ? openBufferFrames : 4096);
        int chunk = static_cast<int>(std::min<uint64_t>(due - sinkFramesDone, buffer));
        sinkScratch.assign(static_cast<size_t>(chunk) * 2, 0);
        if (isOpen && !paused && source) source(sinkScratch.data(), chunk, sourceUser);
        sink(sinkScratch.data(), chunk, sinkUser);
        sinkFramesDone += static_cast<uint64_t>(chunk);
    }
}

void AudioPoll(void)
{
    // SDL marks a device that went away as stopped (a paused one reads as
    // paused): close it, and the show goes on without sound.
#ifdef __EMSCRIPTEN__
    if (device && WebAudioLost()) AudioClose();
    else if (device && !paused && source) WebAudioFeed(source, sourceUser);
#else
    if (device && SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED) AudioClose();
#endif
}
