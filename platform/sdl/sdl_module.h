// The SDL module (tessaly-sdl.so beside the program): the window host and
// SDL's audio device, with SDL and everything it loads. The program loads it
// when a run first opens a window or an audio device
// (platform/desktop/sdl_loader.cpp); a run that does neither never does.
//
// The module reaches the rest of the stand-in only through SdlImports, which
// the program hands over when it loads it, and the shared pieces it links
// itself (platform/shared/); it is linked with no other undefined symbol.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/shared/window_settings.h"
#include "platform/timeline.h"

struct AudioOutput;
struct Host;

constexpr char sdlModuleFile[] = "tessaly-sdl.so";
constexpr char sdlModuleEntry[] = "TessalySdlModule";
// Raised whenever SdlImports or SdlModule change, so that a module left over
// from another build is refused rather than called wrongly.
constexpr int sdlModuleVersion = 5;

// What the window's parts use of the program.
struct SdlImports {
    int version;
    void (*machineRequestAbort)(int signal);
    void (*keyPush)(unsigned char c);
    const WindowSettings *windowSettings;   // the settings in force, for the program's lifetime
    void (*machineDisplayLost)(const char *line);   // does not return
    bool (*machineDisplayIsLost)(void);
    void (*processIgnoreBrokenPipes)(void);
    void (*timelineDo)(TimelineAction action, long value);
    void (*timelineState)(TimelineView *view);
};

// What the module offers.
struct SdlModule {
    int version;
    Host *host;           // the window
    AudioOutput *audio;   // SDL's audio device
};

// The module's one exported symbol, named sdlModuleEntry. Null when `imports`
// is of another version.
extern "C" typedef const SdlModule *SdlModuleEntryFunction(const SdlImports *imports);

// Inside the module: the window's settings in force in the program.
const WindowSettings &WindowSettingsInForce(void);

// Inside the module, TimelineDo and TimelineState (platform/timeline.h) are
// the program's, reached through the imports.

// Inside the module: the window host and the audio device.
Host *SdlHost(void);
AudioOutput *SdlAudioDevice(void);
