// Finding whether a display can be had: SDL's video started on a display the
// environment names, and what that display's desktop offers a window.
#pragma once
#include <cstddef>

struct SDL_Window;

// Starts SDL's video on a display someone can see: the driver SDL_VIDEODRIVER
// names, else (on Linux, platform/sdl/system.h) X when only DISPLAY is set (so
// that an X server that cannot be reached is reported as such), else whatever
// SDL finds for DISPLAY and WAYLAND_DISPLAY; on Windows its desktop. SDL's offscreen and dummy drivers count only when named.
// Returns true, or false with a one-line reason in `error` (`size` bytes) and
// SDL's video not started.
bool ReachDisplay(char *error, size_t size);

// Stops SDL's video that ReachDisplay started.
void LeaveDisplay(void);

// The window's starting scale: 320 x 240 times the largest of 4, 3, 2 that
// fits the desktop of SDL's display `display` with room for the window's
// frame, else 1; 4 when the desktop cannot say. SDL's video must be started.
int StartingScale(int display);

// On X, sets `*w` x `*h` to the size `window` really has, the X window's
// own; elsewhere leaves them as they are (platform/sdl/system_*.cpp). (After a full-screen request that
// no window manager took, SDL takes the window to be the desktop's size
// though it kept its own.)
void XWindowSize(SDL_Window *window, int *w, int *h);
