// Finding whether a display can be had, and what its desktop offers a window.
#include "platform/sdl/display_probe.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/system.h"

bool ReachDisplay(char *error, size_t size)
{
    // The stand-in handles the signals itself (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char *wanted = std::getenv("SDL_VIDEODRIVER");
    const char *x11 = nullptr;   // the X display, when it is the only one named
    if ((!wanted || !*wanted) && !SystemDisplayNamed(&x11, error, size)) return false;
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
    if (driver) SystemDisplayStarted(driver);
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
