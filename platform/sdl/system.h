// What the SDL module does otherwise on each system: platform/sdl/
// system_unix.cpp (X11, Wayland, ALSA) or platform/sdl/system_windows.cpp,
// the one platform/sdl/CMakeLists.txt builds for the system. (The X window's
// size, XWindowSize, is theirs too: platform/sdl/display_probe.h.)
#pragma once
#include <cstddef>

// With no SDL_VIDEODRIVER named: whether the environment names a display to
// reach. Linux: DISPLAY or WAYLAND_DISPLAY set, and when DISPLAY alone is,
// `*onlyX` set to it and SDL held to its X driver; else false with a one-line
// reason in `error` (`size` bytes). Windows: its desktop, always there.
bool SystemDisplayNamed(const char **onlyX, char *error, size_t size);

// SDL's video has started with `driver`: on X, a connection to the server
// that breaks ends the program in order (MachineDisplayLost).
void SystemDisplayStarted(const char *driver);

// An audio device is being opened: ALSA's own lines on stderr kept quiet
// where SDL's ALSA driver loaded it (SDL's reason is the one said).
void SystemAudioQuiet(void);
