// Where the picture goes in the window: the 4:3 screen of the monitor, as
// large as the drawable allows, with black bars on the other two sides.
#pragma once
#include <SDL.h>

// The largest 4:3 rectangle centred in a w x h drawable, in the drawable's
// pixels counted from its top left corner.
SDL_Rect PictureRect(int w, int h);
