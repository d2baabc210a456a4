// The window's OpenGL: the calls looked up through SDL (so that the program
// needs no GL library at link time), and the frame drawn with them.
//
// Scaling: a mode 13h pixel is 1.2 times as tall as it is wide, so at
// 1280 x 960 every row of the frame is 4.8 window rows. Plain nearest-neighbour
// would make the rows 5, 5, 5, 5, 4 window rows tall, and a thin line or a
// glyph moving up the screen would change thickness as it goes. So the frame
// is first scaled up by whole numbers with nearest-neighbour (every pixel the
// same sharp block), then down to the picture's size with linear filtering,
// which blends only the single window row where two rows of the frame meet.
#pragma once
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstddef>
#include <cstdint>

#include "platform/video.h"
#include "platform/window/presenter.h"

// The OpenGL calls the picture makes.
struct GlCalls {
    decltype(&glViewport) Viewport = nullptr;
    decltype(&glClearColor) ClearColor = nullptr;
    decltype(&glClear) Clear = nullptr;
    decltype(&glDisable) Disable = nullptr;
    decltype(&glEnable) Enable = nullptr;
    decltype(&glScissor) Scissor = nullptr;
    decltype(&glGenTextures) GenTextures = nullptr;
    decltype(&glDeleteTextures) DeleteTextures = nullptr;
    decltype(&glBindTexture) BindTexture = nullptr;
    decltype(&glTexParameteri) TexParameteri = nullptr;
    decltype(&glTexImage2D) TexImage2D = nullptr;
    decltype(&glTexSubImage2D) TexSubImage2D = nullptr;
    decltype(&glPixelStorei) PixelStorei = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC FramebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
};

// Looks up every call in the current context (the extensions' names where a
// framebuffer call lacks its core one). Returns true, or false with the first
// call missing named in `missing`.
bool LookUpGl(GlCalls *gl, const char **missing);

// The frame drawn with OpenGL into an SDL window made with
// SDL_WINDOW_OPENGL: sharp whole-number scale-up, then smooth down to the
// letterbox. Open and Close and DrawableSize on the main thread; the rest
// on the presenter's.
class GlPicture final : public Picture {
public:
    // Makes `window`'s context and looks up the calls, then leaves the
    // context current on no thread. Returns true, or false with a one-line
    // reason in `error` (`size` bytes); Close then still deletes what was made.
    bool Open(SDL_Window *window, char *error, size_t size);
    // Deletes the context; harmless when none. The presenter must have ended.
    void Close();
    // The drawable's size in pixels (larger than the window's on a high-DPI
    // display).
    void DrawableSize(int *w, int *h) const;

    bool Begin(char *error, size_t size) override;
    void Take(const Frame &frame) override;
    void Show(int w, int h, bool haveFrame) override;
    void End() override;

private:
    bool MakeFrameTarget();
    bool Attach(GLuint target, GLuint texture);
    void FreeTargets();
    void ClearBars(int w, int h, const SDL_Rect &r);
    void Draw(int w, int h, bool haveFrame);

    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GlCalls gl;
    // The presenter's thread only.
    bool current = false;   // Begin made the context current
    uint32_t pixels[screenBytes];
    GLuint frameTexture = 0, frameTarget = 0;   // 320 x 200, as the VGA sends it
    GLuint bigTexture = 0, bigTarget = 0;       // the whole-number scale-up
    int bigW = 0, bigH = 0;
};
