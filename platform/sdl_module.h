// The SDL module (tessaly-sdl.so beside the program): the window host and
// SDL's audio device, with SDL and everything it loads. The program loads it
// when a run first opens a window or an audio device (platform/sdl_loader.cpp);
// a headless, silent run never does.
//
// The module reaches the rest of the stand-in only through SdlImports, which
// the program hands over when it loads it; it is linked with no other
// undefined symbol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window/settings.h"

struct Host;

constexpr char sdlModuleFile[] = "tessaly-sdl.so";
constexpr char sdlModuleEntry[] = "TessalySdlModule";
// Raised whenever SdlImports or SdlModule change, so that a module left over
// from another build is refused rather than called wrongly.
constexpr int sdlModuleVersion = 3;

// What the window's parts use of the program.
struct SdlImports {
    int version;
    void (*machineRequestAbort)(int signal);
    void (*keyPush)(unsigned char c);
    void (*screenToPixels)(const uint8_t *screen, const uint8_t *dac, uint32_t *pixels);
    bool (*writePalettedPng)(const char *path, const uint8_t *pixels, int width, int height, const uint8_t *dac,
                             int aspectX, int aspectY);
    const WindowSettings &(*windowSettingsInForce)(void);
    const char *(*lookName)(LookKind look);
    void (*machineDisplayLost)(const char *line);   // does not return
    bool (*machineDisplayIsLost)(void);
};

// SDL's audio device pulls from `pull` on its own thread; `bytes` of 16-bit
// stereo frames.
typedef void (*SdlAudioPull)(void *user, uint8_t *stream, int bytes);

// What the module offers. Audio devices are SDL's device ids; 0 is none.
struct SdlModule {
    int version;
    Host *host;   // the window
    // Opens the default device near `wantRateHz` and `wantBufferFrames`,
    // 16-bit stereo, paused. Returns the device with what was obtained, or 0.
    uint32_t (*audioOpen)(int wantRateHz, int wantBufferFrames, SdlAudioPull pull, void *user, int *rateHz,
                          int *bufferFrames);
    void (*audioPause)(uint32_t device, int pause);
    void (*audioLock)(uint32_t device);
    void (*audioUnlock)(uint32_t device);
    // Joins the device's thread before it returns.
    void (*audioClose)(uint32_t device);
    // 1 when the device has gone away (SDL marks it stopped).
    int (*audioStopped)(uint32_t device);
};

// The module's one exported symbol, named sdlModuleEntry. Null when `imports`
// is of another version.
extern "C" typedef const SdlModule *SdlModuleEntryFunction(const SdlImports *imports);

// The program's side: the module, loaded on the first call. Null with a
// one-line reason in `error` when it cannot be had.
const SdlModule *LoadSdlModule(char *error, size_t errorSize);
