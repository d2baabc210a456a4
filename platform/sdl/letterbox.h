// Where the picture goes in the window: the 4:3 screen of the monitor, as
// large as the drawable allows, with black bars on the other two sides.
#pragma once
#include <SDL.h>

#include "platform/shared/window_settings.h"

// The largest 4:3 rectangle centred in a w x h drawable, in the drawable's
// pixels counted from its top left corner.
SDL_Rect PictureRect(int w, int h);

// The rectangle `look` draws the 320 x 200 frame into: the 4:3 one for sharp
// and crt; for nearest the frame times the largest whole factor that fits
// both ways (every pixel n x n window pixels), centred, or the 4:3 one when
// the drawable is smaller than the frame.
SDL_Rect LookRect(LookKind look, int w, int h);
