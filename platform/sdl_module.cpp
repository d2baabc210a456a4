// The SDL module's own side: its entry point, the program's functions that
// the window's parts call (forwarded to the program through SdlImports) and
// SDL's audio device. Built into tessaly-sdl.so only (platform/CMakeLists.txt).
#include "platform/sdl_module.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/machine_internal.h"
#include "platform/monitor.h"
#include "platform/png.h"
#include "platform/window/settings.h"

namespace {
// Empty until TessalySdlModule copies the program's table in. The forwarders below call through it
// without a null check, so none of them may run before that.
SdlImports imports;

// The two results are written only on success; a return of 0 leaves them as they were.
uint32_t AudioOpen(int wantRateHz, int wantBufferFrames, SdlAudioPull pull, void *user, int *rateHz,
                   int *bufferFrames)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = wantRateHz;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // Clamped before the cast because the field holds 16 bits: 70000 becomes 32768 here, where the
    // cast alone would wrap it to 4464.
    want.samples = static_cast<Uint16>(std::clamp(wantBufferFrames, 1, 32768));
    want.callback = pull;
    want.userdata = user;
    SDL_AudioSpec have;
    // Only the rate and the buffer size may differ from the request. SDL converts everything else,
    // so `pull` can count on 16-bit stereo whatever the hardware takes.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        // SDL counts subsystem starts, so a failed open must give back its own.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    *rateHz = have.freq;
    *bufferFrames = have.samples;
    return device;
}

void AudioPause(uint32_t device, int pause)
{
    // Zero starts the callbacks; a newly opened device stays silent until then.
    SDL_PauseAudioDevice(device, pause);
}

void AudioLock(uint32_t device)
{
    SDL_LockAudioDevice(device);
}

void AudioUnlock(uint32_t device)
{
    SDL_UnlockAudioDevice(device);
}

void AudioClose(uint32_t device)
{
    // The device goes before its subsystem. The quit pairs with the start in AudioOpen, so close a
    // device exactly once.
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioStopped(uint32_t device)
{
    // A paused device has a status of its own and gives 0.
    return SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED ? 1 : 0;
}
}  // namespace

// The program's functions as the window's parts call them.
void MachineRequestAbort(int signal)
{
    imports.machineRequestAbort(signal);
}

void KeyPush(unsigned char c)
{
    imports.keyPush(c);
}

void ScreenToPixels(const uint8_t *screen, const uint8_t *dac, uint32_t *pixels)
{
    imports.screenToPixels(screen, dac, pixels);
}

bool WritePalettedPng(const char *path, const uint8_t *pixels, int width, int height, const uint8_t *dac,
                      int aspectX, int aspectY)
{
    return imports.writePalettedPng(path, pixels, width, height, dac, aspectX, aspectY);
}

void MachineDisplayLost(const char *line)
{
    imports.machineDisplayLost(line);
    std::_Exit(1);   // not reached: the machine's end does not return
}

bool MachineDisplayIsLost(void)
{
    return imports.machineDisplayIsLost();
}

const WindowSettings &WindowSettingsInForce(void)
{
    return imports.windowSettingsInForce();
}

const char *LookName(LookKind look)
{
    return imports.lookName(look);
}

extern "C" __attribute__((visibility("default"))) const SdlModule *TessalySdlModule(const SdlImports *from)
{
    // Another version may lay the table out differently, so nothing past `version` is read until
    // it matches.
    if (!from || from->version != sdlModuleVersion) return nullptr;
    // Copied before SdlHost() is called, so the forwarders already work by then.
    imports = *from;
    // Static, because the caller keeps the pointer after the return.
    static SdlModule module;
    module = SdlModule{sdlModuleVersion, SdlHost(), AudioOpen, AudioPause, AudioLock, AudioUnlock, AudioClose,
                       AudioStopped};
    return &module;
}
