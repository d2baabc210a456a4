// The frame drawn by the CPU into the SDL window's own surface.
#include "platform/sdl/soft.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/shared/monitor.h"
#include "platform/sdl/letterbox.h"
#include "platform/sdl/note.h"
#include "platform/sdl/overlay.h"

namespace {
// Clears rows y0 to y1 - 1, columns x0 to x1 - 1 of a 32-bit surface.
void ClearArea(SDL_Surface *s, int x0, int y0, int x1, int y1)
{
    SDL_Rect r = {x0, y0, x1 - x0, y1 - y0};
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}
}  // namespace

bool SoftPicture::Open(SDL_Window *into, char *error, size_t size)
{
    window = into;
    // The window's own pixels shown as they are (X's shared memory image),
    // not through a texture of SDL's renderer: that would be OpenGL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!SDL_GetWindowSurface(window)) {
        std::snprintf(error, size, "the window has no surface to draw into (%s)", SDL_GetError());
        return false;
    }
    return true;
}

void SoftPicture::Close()
{
    window = nullptr;
}

void SoftPicture::DrawableSize(int *w, int *h) const
{
    SDL_GetWindowSize(window, w, h);
}

bool SoftPicture::Begin(char *, size_t)
{
    std::memset(pixels, 0, sizeof pixels);
    return true;
}

void SoftPicture::Take(const Frame &frame, const Overlay &overlay, const char *note)
{
    ScreenToPixels(frame.screen, frame.dac, pixels);
    DrawOverlay(pixels, overlay);
    DrawNote(pixels, note);
}

void SoftPicture::SetLook(LookKind shownWith)
{
    look = shownWith;
}

void SoftPicture::Show(int drawableW, int drawableH, bool haveFrame)
{
    // The surface SDL keeps for the window's size as SDL sees it (a new one
    // after a resize); of it, the part the window really shows (its top left
    // corner, where a full-screen request no window manager took left the
    // surface larger than the window) is the one that counts.
    SDL_Surface *s = SDL_GetWindowSurface(window);
    if (!s) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    int w = drawableW > 0 ? std::min(s->w, drawableW) : s->w, h = drawableH > 0 ? std::min(s->h, drawableH) : s->h;
    if (!haveFrame) {
        ClearArea(s, 0, 0, w, h);
    } else {
        SDL_Rect r = LookRect(look, w, h);
        ClearArea(s, 0, 0, w, r.y);
        ClearArea(s, 0, r.y + r.h, w, h);
        ClearArea(s, 0, r.y, r.x, r.y + r.h);
        ClearArea(s, r.x + r.w, r.y, w, r.y + r.h);
        if (plan.w != r.w || plan.h != r.h || planLook != look || planW != w || planH != h) {
            ExactPlace exact = {0, 0, static_cast<double>(r.w), static_cast<double>(r.h)};
            if (look != lookNearest || w < screenWidth || h < screenHeight) {
                // The exact 4:3 picture centred in the window, of which r is
                // the rounding.
                if (static_cast<long>(w) * 3 >= static_cast<long>(h) * 4) exact.w = h * 4.0 / 3;
                else exact.h = w * 3.0 / 4;
                exact.x = (w - exact.w) / 2 - r.x;
                exact.y = (h - exact.h) / 2 - r.y;
            }
            PlanScale(&plan, look, r.w, r.h, &exact);
            planLook = look;
            planW = w;
            planH = h;
        }
        bool direct = s->format->BytesPerPixel == 4 && s->format->Rmask == 0xFF0000u &&
                      s->format->Gmask == 0xFF00u && s->format->Bmask == 0xFFu;
        if (direct) {
            uint32_t *at = static_cast<uint32_t *>(s->pixels) + static_cast<ptrdiff_t>(r.y) * (s->pitch / 4) + r.x;
            ScaleFrame(pixels, plan, at, s->pitch / 4, &scratch);
        } else {
            converted.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
            ScaleFrame(pixels, plan, converted.data(), r.w, &scratch);
            uint8_t *at = static_cast<uint8_t *>(s->pixels) + static_cast<ptrdiff_t>(r.y) * s->pitch +
                          static_cast<ptrdiff_t>(r.x) * s->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_ARGB8888, converted.data(), r.w * 4, s->format->format,
                              at, s->pitch);
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    SDL_UpdateWindowSurface(window);
}
