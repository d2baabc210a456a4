// Finding whether a display can be had, and what its desktop offers a window.
#include "platform/sdl/display_probe.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/backend.h"
#include "platform/machine_internal.h"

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
}  // namespace

bool ReachDisplay(char *error, size_t size)
{
    // The stand-in handles the signals itself (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char *wanted = std::getenv("SDL_VIDEODRIVER");
    const char *x11 = nullptr;   // the X display, when it is the only one named
    if (!wanted || !*wanted) {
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
            x11 = display;
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        }
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (x11) std::snprintf(error, size, "the X display %s cannot be reached", x11);
        else std::snprintf(error, size, "no display could be reached (%s)", SDL_GetError());
        return false;
    }
    // SDL falls back to a window nobody sees when there is no display;
    // that is no display unless a test asked for it by name.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(wanted && std::strcmp(wanted, driver) == 0)) {
        std::snprintf(error, size, "no display could be reached (SDL found only its %s driver)", driver);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    if (driver && std::strcmp(driver, "x11") == 0) WatchXConnection();
    return true;
}

void LeaveDisplay(void)
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int StartingScale(int display)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 4;
    for (int k = 4; k > 1; --k) {
        if (320 * k <= usable.w && 240 * k + 64 <= usable.h) return k;
    }
    return 1;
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
