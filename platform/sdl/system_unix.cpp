// The SDL module's side of a Linux desktop: the X and Wayland displays the
// environment names, the X connection watched, the X window's own size, and
// ALSA's lines kept quiet.
#include "platform/sdl/system.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/machine_internal.h"
#include "platform/sdl/display_probe.h"

namespace {
const char *(*xDisplayName)(Display *) = nullptr;
Status (*xGetWindowAttributes)(Display *, Window, XWindowAttributes *) = nullptr;

// Xlib calls this on whichever thread finds the connection to the X server
// broken. Xlib's own handler would call exit() there, with the other threads
// still running and in the middle of the show; this one never returns.
int OnXConnectionLost(Display *display)
{
    const char *name = xDisplayName && display ? xDisplayName(display) : nullptr;
    char line[200];
    std::snprintf(line, sizeof line, "tessaly: the display was lost (the X server %s went away)",
                  name && *name ? name : "");
    MachineDisplayLost(line);
}

// SDL's X11 driver has loaded libX11; the handler for a broken connection
// goes in through it, so that the program needs libX11 only when on X.
void WatchXConnection()
{
    void *x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;
    using SetHandler = XIOErrorHandler (*)(XIOErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler"));
    xDisplayName = reinterpret_cast<decltype(xDisplayName)>(dlsym(x11, "XDisplayString"));
    xGetWindowAttributes = reinterpret_cast<decltype(xGetWindowAttributes)>(dlsym(x11, "XGetWindowAttributes"));
    if (set) set(OnXConnectionLost);
    // A write to an X server that has gone raises SIGPIPE, whose default
    // ends the program on the spot, the music still playing and nothing
    // said. Ignored, the write fails with EPIPE and Xlib hands the broken
    // connection to the handler above. (Writes to a closed standard output
    // then fail as well instead of ending the program.)
    ProcessIgnoreBrokenPipes();
    // The handle stays open: SDL holds libX11 loaded as long as the program runs.
}

// ALSA's error handler, as libasound declares it.
using AlsaErrorHandler = void (*)(const char *file, int line, const char *function, int error, const char *format,
                                  ...);

void AlsaSaysNothing(const char *, int, const char *, int, const char *, ...) {}

// ALSA prints its own lines ("ALSA lib ...", eight of them where there is no
// card) on stderr for every device it cannot open; the reason that counts is
// SDL's. Its handler goes in through the libasound SDL's ALSA driver loaded,
// if it did, so that the program needs libasound only when SDL does.
void QuietAlsa()
{
    void *alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(AlsaSaysNothing);
    dlclose(alsa);
}
}  // namespace

bool SystemDisplayNamed(const char **onlyX, char *error, size_t size)
{
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    bool haveX11 = display && *display;
    bool haveWayland = wayland && *wayland;
    if (!haveX11 && !haveWayland) {
        std::snprintf(error, size, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return false;
    }
    // Only X is named: try nothing else, so that an X server that
    // cannot be reached is reported as such.
    if (!haveWayland) {
        *onlyX = display;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    return true;
}

void SystemDisplayStarted(const char *driver)
{
    if (std::strcmp(driver, "x11") == 0) WatchXConnection();
}

void XWindowSize(SDL_Window *window, int *w, int *h)
{
    if (!xGetWindowAttributes) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XWindowAttributes a;
    if (xGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a) && a.width > 0 && a.height > 0) {
        *w = a.width;
        *h = a.height;
    }
}

void SystemAudioQuiet(void)
{
    QuietAlsa();
}
