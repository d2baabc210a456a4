// The SDL module's side of Windows: the desktop is always there, and the
// window and the audio device need nothing watched or kept quiet.
#include "platform/sdl/system.h"

#include "platform/sdl/display_probe.h"

bool SystemDisplayNamed(const char **, char *, size_t)
{
    return true;
}

void SystemDisplayStarted(const char *) {}

void XWindowSize(SDL_Window *, int *, int *) {}

void SystemAudioQuiet(void) {}
