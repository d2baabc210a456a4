// The window's OpenGL: the calls looked up through SDL (so that the program
// needs no GL library at link time), and the frame drawn with them.
//
// A frame costs one pass over the picture: the 320 x 200 frame is a texture,
// and a fragment shader per look samples it straight into the letterbox.
// sharp: a mode 13h pixel is 1.2 times as tall as it is wide, so at
// 1280 x 960 every row of the frame is 4.8 window rows; plain
// nearest-neighbour would make rows 5, 5, 5, 5, 4 rows tall, and a thin line
// moving up the screen would change thickness as it goes. The shader takes
// each window pixel from the one frame pixel under it, and blends two only
// in the one window pixel an edge of the frame's pixels crosses, by the share
// each covers ("sharp bilinear"). nearest: whole frame pixels at a whole
// factor. crt: the VGA monitor of the time (see the shader).
#pragma once
#include <SDL.h>
#include <SDL_opengl.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/video.h"
#include "platform/sdl/presenter.h"

// The OpenGL calls the picture makes.
struct GlCalls {
    decltype(&glGetString) GetString = nullptr;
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
    decltype(&glDrawArrays) DrawArrays = nullptr;
    PFNGLCREATESHADERPROC CreateShader = nullptr;
    PFNGLSHADERSOURCEPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERPROC CompileShader = nullptr;
    PFNGLGETSHADERIVPROC GetShaderiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog = nullptr;
    PFNGLDELETESHADERPROC DeleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC CreateProgram = nullptr;
    PFNGLATTACHSHADERPROC AttachShader = nullptr;
    PFNGLBINDATTRIBLOCATIONPROC BindAttribLocation = nullptr;
    PFNGLLINKPROGRAMPROC LinkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC GetProgramiv = nullptr;
    PFNGLDELETEPROGRAMPROC DeleteProgram = nullptr;
    PFNGLUSEPROGRAMPROC UseProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC Uniform1i = nullptr;
    PFNGLUNIFORM2FPROC Uniform2f = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray = nullptr;
};

// Looks up every call in the current context. Returns true, or false with
// the first call missing named in `missing`.
bool LookUpGl(GlCalls *gl, const char **missing);

// True for a GL_RENDERER string that names a software rasteriser (Mesa's
// llvmpipe, softpipe or swrast), where the CPU's own scaler costs less.
bool IsSoftwareRenderer(const char *renderer);

// Before the first OpenGL window: how many threads Mesa's software
// rasteriser (llvmpipe) draws with, unless LP_NUM_THREADS says. It starts
// one per core, and a picture of a million or two pixels a frame then costs
// more in handing tiles between threads than in drawing them; one thread per
// million pixels of the picture at full screen (at least two) keeps 70
// frames a second with less CPU. Other OpenGLs read nothing of it. SDL's
// video must be started.
void ChooseSoftwareRasteriserThreads(void);

// The frame drawn with OpenGL into an SDL window made with
// SDL_WINDOW_OPENGL. Open and Close and DrawableSize on the main thread; the
// rest on the presenter's.
class GlPicture final : public Picture {
public:
    // Makes `window`'s context and looks up the calls, then leaves the
    // context current on no thread. `vsync`: swaps wait for the display's
    // refresh. Returns true, or false with a one-line reason in `error`
    // (`size` bytes); Close then still deletes what was made.
    bool Open(SDL_Window *window, bool vsync, char *error, size_t size);
    // The renderer's name as GL_RENDERER gives it (after Open), else "".
    const char *Renderer() const { return renderer; }
    // The swap interval the display gave (after Begin): 0 when swaps do not
    // wait for the refresh, 1 when they do, -1 when it may tear a late frame.
    int SwapInterval() const { return swapInterval.load(); }
    // Deletes the context; harmless when none. The presenter must have ended.
    void Close();
    // The drawable's size in pixels (larger than the window's on a high-DPI
    // display).
    void DrawableSize(int *w, int *h) const;

    bool Begin(char *error, size_t size) override;
    void Take(const Frame &frame, const Overlay &overlay, const char *note) override;
    void SetLook(LookKind look) override;
    void Show(int w, int h, bool haveFrame) override;
    void End() override;

private:
    bool MakePrograms(char *error, size_t size);
    void FreeObjects();
    void ClearBars(int w, int h, const SDL_Rect &r);
    void Draw(int w, int h, bool haveFrame);

    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    bool swapsWait = true;
    std::atomic<int> swapInterval{0};
    char renderer[128] = "";
    GlCalls gl;
    // The presenter's thread only.
    bool current = false;   // Begin made the context current
    LookKind look = lookSharp;
    uint32_t pixels[screenBytes];
    GLuint frameTexture = 0;           // 320 x 200, as the VGA sends it
    GLuint programs[lookCount] = {};   // one per look
};
