// The frame drawn by the CPU into the SDL window's own surface, without
// OpenGL: for a display whose OpenGL is a software rasteriser (or none),
// where one pass of the CPU's scaler costs a fraction of what the
// rasteriser spends on the same picture. The looks as the CPU's scaler
// makes them (crt as scanlines only: no beam width, mask or glow). SDL's
// window surface has no vsync.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "platform/sdl/presenter.h"
#include "platform/shared/scaler.h"

// Open, Close and DrawableSize on the main thread; the rest on the
// presenter's. The window must have been made without SDL_WINDOW_OPENGL.
class SoftPicture final : public Picture {
public:
    // Takes `window`'s surface. Returns true, or false with a one-line
    // reason in `error` (`size` bytes).
    bool Open(SDL_Window *window, char *error, size_t size);
    void Close();
    void DrawableSize(int *w, int *h) const;

    bool Begin(char *error, size_t size) override;
    void Take(const Frame &frame, const Overlay &overlay, const char *note) override;
    void SetLook(LookKind look) override;
    void Show(int w, int h, bool haveFrame) override;
    void End() override {}

private:
    SDL_Window *window = nullptr;
    // The presenter's thread only.
    LookKind look = lookSharp;
    uint32_t pixels[screenBytes];
    ScalePlan plan;
    LookKind planLook = lookCount;
    int planW = 0, planH = 0;   // the window the plan is for
    std::vector<uint32_t> scratch;
    std::vector<uint32_t> converted;   // for a surface that is not 32-bit XRGB
};
