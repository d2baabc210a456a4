// SDL's audio device as the sound card's output: 16-bit stereo frames pulled
// from the source on SDL's audio thread.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/audio_output.h"
#include "platform/sdl/sdl_module.h"
#include "platform/sdl/system.h"

namespace {
// Once a run, on stderr (standard output is the PC's console): the device
// that could not be opened, and that the show goes on in silence.
void SayNoDevice()
{
    static bool told = false;
    if (told) return;
    told = true;
    std::fprintf(stderr,
                 "tessaly: no sound device could be opened (%s); the show plays in silence (to choose silence, "
                 "unset BLASTER: env -u BLASTER ./run)\n",
                 SDL_GetError());
}

struct SdlDevice final : AudioOutput {
    SDL_AudioDeviceID device = 0;
    AudioSource source = nullptr;
    void *sourceUser = nullptr;

    // Runs on SDL's audio thread, with the device's lock held.
    static void Pull(void *self, uint8_t *stream, int bytes)
    {
        auto *d = static_cast<SdlDevice *>(self);
        d->source(reinterpret_cast<int16_t *>(stream), bytes / 4, d->sourceUser);
    }

    bool Open(int wantRateHz, int wantBufferFrames, AudioSource pull, void *user, int *rateHz,
              int *bufferFrames) override
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            SayNoDevice();
            return false;
        }
        SystemAudioQuiet();
        source = pull;
        sourceUser = user;
        SDL_AudioSpec want;
        SDL_zero(want);
        want.freq = wantRateHz;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(std::clamp(wantBufferFrames, 1, 32768));
        want.callback = Pull;
        want.userdata = this;
        SDL_AudioSpec have;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                     SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device == 0) {
            SayNoDevice();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        *rateHz = have.freq;
        *bufferFrames = have.samples;
        return true;
    }
    void Pause() override { SDL_PauseAudioDevice(device, 1); }
    void Resume() override { SDL_PauseAudioDevice(device, 0); }
    void Lock() override { SDL_LockAudioDevice(device); }
    void Unlock() override { SDL_UnlockAudioDevice(device); }
    void Close() override
    {
        // Paused first: what is still queued is never heard, so nothing waits
        // for it to play out. The close joins the audio thread before it
        // returns.
        SDL_PauseAudioDevice(device, 1);
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device = 0;
        source = nullptr;
        sourceUser = nullptr;
    }
    // SDL marks a device that went away as stopped (a paused one reads as
    // paused).
    bool Lost() override { return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED; }
};
}  // namespace

AudioOutput *SdlAudioDevice(void)
{
    static SdlDevice device;
    return &device;
}
