// Where the picture goes in the window: the 4:3 letterbox.
#include "platform/sdl/letterbox.h"

#include <algorithm>

#include "platform/video.h"

// Fits the picture to the window's tighter side, or for the nearest look to a whole factor, and
// centres what results.
SDL_Rect PictureRect(int w, int h)
{
    SDL_Rect r;
    if (static_cast<long>(w) * 3 >= static_cast<long>(h) * 4) {
        r.h = h;
        // Adding 3 before dividing by 6 rounds to the nearest pixel: a height of 400 gives 3203 /
        // 6 = 533.
        r.w = static_cast<int>((static_cast<long>(h) * 8 + 3) / 6);
    } else {
        r.w = w;
        r.h = static_cast<int>((static_cast<long>(w) * 6 + 4) / 8);
    }
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}

SDL_Rect LookRect(LookKind look, int w, int h)
{
    // A 1000 x 700 drawable gives 3, so 960 x 600 at (20, 50).
    int n = std::min(w / screenWidth, h / screenHeight);
    if (look != lookNearest || n < 1) return PictureRect(w, h);
    SDL_Rect r;
    r.w = n * screenWidth;
    r.h = n * screenHeight;
    r.x = (w - r.w) / 2;
    r.y = (h - r.h) / 2;
    return r;
}
