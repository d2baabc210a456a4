// The SDL host: a window that shows screen memory through the DAC, and the
// keyboard typed into it.
//
// The show's clock never waits on the host's display. At every retrace the
// main thread leaves a copy of screen memory and the DAC in a mailbox and goes
// on; a presenter thread, which alone uses the OpenGL context, takes the
// newest copy, turns it into colours and swaps with vsync. A frame that comes
// while the presenter waits for the monitor replaces the one waiting, so on a
// 60 Hz monitor about one 70 Hz frame in seven is dropped rather than the show
// slowed, and a swap never shows half a frame. SDL's events are pumped on the
// main thread only.
//
// Scaling: a mode 13h pixel is 1.2 times as tall as it is wide, so at
// 1280 x 960 every row of the frame is 4.8 window rows. Plain nearest-neighbour
// would make the rows 5, 5, 5, 5, 4 window rows tall, and a thin line or a
// glyph moving up the screen would change thickness as it goes. So the frame
// is first scaled up by whole numbers with nearest-neighbour (every pixel the
// same sharp block), then down to the picture's size with linear filtering,
// which blends only the single window row where two rows of the frame meet.
#include <SDL.h>
#include <SDL_opengl.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/monitor.h"
#include "platform/video.h"
#include "platform/window/display_probe.h"
#include "platform/window/keys.h"
#include "platform/window/letterbox.h"
#include "platform/window/screenshot.h"

namespace {
constexpr int dacBytes = 768;

// One frame as the VGA sends it to the monitor: screen memory and the DAC at
// a retrace.
struct Frame {
    uint8_t screen[screenBytes];
    uint8_t dac[dacBytes];
};

// The OpenGL calls the presenter makes, looked up through SDL so that the
// program needs no GL library at link time.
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

template <typename Fn>
bool Look(Fn *fn, const char *name, const char *extName = nullptr)
{
    *fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(name));
    if (!*fn && extName) *fn = reinterpret_cast<Fn>(SDL_GL_GetProcAddress(extName));
    return *fn != nullptr;
}

// Looks up every call; false names the first one missing in `missing`.
bool LookUpGl(GlCalls *gl, const char **missing)
{
    struct Entry {
        bool found;
        const char *name;
    } entries[] = {
        {Look(&gl->Viewport, "glViewport"), "glViewport"},
        {Look(&gl->ClearColor, "glClearColor"), "glClearColor"},
        {Look(&gl->Clear, "glClear"), "glClear"},
        {Look(&gl->Disable, "glDisable"), "glDisable"},
        {Look(&gl->Enable, "glEnable"), "glEnable"},
        {Look(&gl->Scissor, "glScissor"), "glScissor"},
        {Look(&gl->GenTextures, "glGenTextures"), "glGenTextures"},
        {Look(&gl->DeleteTextures, "glDeleteTextures"), "glDeleteTextures"},
        {Look(&gl->BindTexture, "glBindTexture"), "glBindTexture"},
        {Look(&gl->TexParameteri, "glTexParameteri"), "glTexParameteri"},
        {Look(&gl->TexImage2D, "glTexImage2D"), "glTexImage2D"},
        {Look(&gl->TexSubImage2D, "glTexSubImage2D"), "glTexSubImage2D"},
        {Look(&gl->PixelStorei, "glPixelStorei"), "glPixelStorei"},
        {Look(&gl->GenFramebuffers, "glGenFramebuffers", "glGenFramebuffersEXT"), "glGenFramebuffers"},
        {Look(&gl->DeleteFramebuffers, "glDeleteFramebuffers", "glDeleteFramebuffersEXT"), "glDeleteFramebuffers"},
        {Look(&gl->BindFramebuffer, "glBindFramebuffer", "glBindFramebufferEXT"), "glBindFramebuffer"},
        {Look(&gl->FramebufferTexture2D, "glFramebufferTexture2D", "glFramebufferTexture2DEXT"),
         "glFramebufferTexture2D"},
        {Look(&gl->CheckFramebufferStatus, "glCheckFramebufferStatus", "glCheckFramebufferStatusEXT"),
         "glCheckFramebufferStatus"},
        {Look(&gl->BlitFramebuffer, "glBlitFramebuffer", "glBlitFramebufferEXT"), "glBlitFramebuffer"},
    };
    for (const Entry &e : entries) {
        if (!e.found) {
            *missing = e.name;
            return false;
        }
    }
    return true;
}

struct SdlWindow final : Host {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GlCalls gl;

    // The mailbox: three frames; the main thread fills `writeSlot`, the
    // presenter shows `showSlot`, and `readySlot` is the newest one waiting.
    std::mutex lock;
    std::condition_variable wake;
    Frame frames[3];
    int writeSlot = 0;
    int readySlot = 1;
    int showSlot = 2;
    bool fresh = false;    // readySlot holds a frame not yet shown
    bool redraw = false;   // the drawable changed: show the last frame again
    bool visible = true;   // not minimised or hidden
    bool quit = false;
    bool started = false;  // the presenter has set up (or failed to)
    bool glReady = false;
    char glError[160] = "";
    int drawableW = 0;
    int drawableH = 0;
    std::thread presenter;

    // Main thread: the frame posted last (what F12 saves).
    Frame posted;
    bool postedValid = false;

    // Presenter thread only.
    uint32_t pixels[screenBytes];
    GLuint frameTexture = 0, frameTarget = 0;   // 320 x 200, as the VGA sends it
    GLuint bigTexture = 0, bigTarget = 0;       // the whole-number scale-up
    int bigW = 0, bigH = 0;

    ~SdlWindow() override { StopPresenter(); }

    bool Open(char *error, int errorSize) override
    {
        if (window) return true;
        const size_t size = static_cast<size_t>(errorSize);
        if (!ReachDisplay(error, size)) return false;

        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        int scale = StartingScale();
        window = SDL_CreateWindow("tessaly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale,
                                  240 * scale, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) {
            std::snprintf(error, size, "the window could not be made (%s)", SDL_GetError());
            LeaveDisplay();
            return false;
        }
        SDL_SetWindowMinimumSize(window, 160, 120);
        context = SDL_GL_CreateContext(window);
        const char *missing = nullptr;
        if (!context) {
            std::snprintf(error, size, "no OpenGL for the window (%s)", SDL_GetError());
        } else if (!LookUpGl(&gl, &missing)) {
            std::snprintf(error, size, "the display's OpenGL lacks %s", missing);
        } else {
            // The context moves to the presenter, which alone uses it.
            SDL_GL_MakeCurrent(window, nullptr);
            SDL_GL_GetDrawableSize(window, &drawableW, &drawableH);
            presenter = std::thread([this] { RunPresenter(); });
            std::unique_lock<std::mutex> hold(lock);
            wake.wait(hold, [this] { return started; });
            if (!glReady) std::snprintf(error, size, "%s", glError);
        }
        if (!glReady) {
            Close();
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    void StopPresenter()
    {
        if (!presenter.joinable()) return;
        {
            std::lock_guard<std::mutex> hold(lock);
            quit = true;
        }
        wake.notify_all();
        presenter.join();
    }

    void Close() override
    {
        if (!window) return;
        StopPresenter();
        quit = fresh = redraw = started = glReady = false;
        visible = true;
        postedValid = false;
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window);
        context = nullptr;
        window = nullptr;
        LeaveDisplay();
    }

    void Present(const uint8_t *screen, const uint8_t *dac) override
    {
        if (!window) return;
        // An unchanged frame needs no new picture.
        if (postedValid && std::memcmp(posted.screen, screen, screenBytes) == 0 &&
            std::memcmp(posted.dac, dac, dacBytes) == 0)
            return;
        std::memcpy(posted.screen, screen, screenBytes);
        std::memcpy(posted.dac, dac, dacBytes);
        postedValid = true;
        frames[writeSlot] = posted;
        {
            std::lock_guard<std::mutex> hold(lock);
            std::swap(writeSlot, readySlot);
            fresh = true;
        }
        wake.notify_one();
    }

    void Pump() override
    {
        if (!window) return;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
            case SDL_QUIT:
                MachineRequestAbort(0);
                break;
            case SDL_WINDOWEVENT:
                switch (event.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    SetVisible(false);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    SetVisible(true);
                    DrawableChanged();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_EXPOSED:
                    DrawableChanged();
                    break;
                default:
                    break;
                }
                break;
            case SDL_TEXTINPUT:
                TypeText(event.text.text);
                break;
            case SDL_KEYDOWN:
                KeyDown(event.key);
                break;
            default:
                break;
            }
        }
    }

    // A key that gives no text: the control characters, the extended keys
    // and the window's own keys (Alt+Enter, F12).
    void KeyDown(const SDL_KeyboardEvent &key)
    {
        SDL_Keycode sym = key.keysym.sym;
        Uint16 mod = key.keysym.mod;
        bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        if (enter && (mod & KMOD_ALT)) {
            if (!key.repeat) ToggleFullScreen();
            return;
        }
        if (sym == SDLK_F12) {
            if (!key.repeat && postedValid) SaveScreenshot(posted.screen, posted.dac);
            return;
        }
        TypeKey(sym, mod);
    }

    // A minimised or hidden window is not drawn (a swap there may wait for a
    // vsync that never comes); frames go on arriving and the newest is shown
    // when it comes back.
    void SetVisible(bool shown)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            visible = shown;
        }
        wake.notify_one();
    }

    void DrawableChanged()
    {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        {
            std::lock_guard<std::mutex> hold(lock);
            drawableW = w;
            drawableH = h;
            redraw = true;
        }
        wake.notify_one();
    }

    void ToggleFullScreen()
    {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        DrawableChanged();
    }

    // The presenter thread.
    void RunPresenter()
    {
        const bool current = SDL_GL_MakeCurrent(window, context) == 0;
        bool ok = current;
        if (!current) std::snprintf(glError, sizeof glError, "the OpenGL context cannot be used (%s)", SDL_GetError());
        if (current) {
            // Vsync where the display offers it; without it, frames still come
            // only as the show makes them.
            SDL_GL_SetSwapInterval(1);
            ok = MakeFrameTarget();
            if (!ok) std::snprintf(glError, sizeof glError, "the display's OpenGL cannot draw into a texture");
        }
        if (ok) {
            // Black until the first frame; the main thread waits meanwhile.
            Draw(drawableW, drawableH, false);
            SDL_GL_SwapWindow(window);
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            started = true;
            glReady = ok;
        }
        wake.notify_all();
        if (!ok) {
            if (current) FreeTargets();
            SDL_GL_MakeCurrent(window, nullptr);
            // A thread SDL did not make must release SDL's data for it.
            SDL_TLSCleanup();
            return;
        }

        bool haveFrame = false;
        while (true) {
            bool newFrame = false;
            int w = 0, h = 0;
            {
                std::unique_lock<std::mutex> hold(lock);
                wake.wait(hold, [this] { return quit || (visible && (fresh || redraw)); });
                if (quit) break;
                if (fresh) {
                    std::swap(showSlot, readySlot);
                    fresh = false;
                    newFrame = true;
                }
                redraw = false;
                w = drawableW;
                h = drawableH;
            }
            if (newFrame) {
                ScreenToPixels(frames[showSlot].screen, frames[showSlot].dac, pixels);
                gl.BindTexture(GL_TEXTURE_2D, frameTexture);
                gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
                gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, screenWidth, screenHeight, GL_BGRA,
                                 GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
                haveFrame = true;
            }
            Draw(w, h, haveFrame);
            SDL_GL_SwapWindow(window);
        }
        FreeTargets();
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_TLSCleanup();
    }

    static void SetUpTexture(const GlCalls &gl, GLuint texture, int w, int h, GLint filter, const void *data)
    {
        gl.BindTexture(GL_TEXTURE_2D, texture);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, data);
    }

    bool Attach(GLuint target, GLuint texture)
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, target);
        gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        return complete;
    }

    bool MakeFrameTarget()
    {
        std::memset(pixels, 0, sizeof pixels);
        gl.GenTextures(1, &frameTexture);
        SetUpTexture(gl, frameTexture, screenWidth, screenHeight, GL_NEAREST, pixels);
        gl.GenFramebuffers(1, &frameTarget);
        gl.GenTextures(1, &bigTexture);
        gl.GenFramebuffers(1, &bigTarget);
        bigW = bigH = 0;
        return Attach(frameTarget, frameTexture);
    }

    void FreeTargets()
    {
        gl.DeleteFramebuffers(1, &frameTarget);
        gl.DeleteFramebuffers(1, &bigTarget);
        gl.DeleteTextures(1, &frameTexture);
        gl.DeleteTextures(1, &bigTexture);
        frameTarget = bigTarget = frameTexture = bigTexture = 0;
    }

    // Clears the bars around the letterbox `r` to black; the frame covers the
    // rest (a software OpenGL spends real time on a whole clear).
    void ClearBars(int w, int h, const SDL_Rect &r)
    {
        // The drawable counts rows from the bottom.
        const SDL_Rect bars[4] = {{0, 0, r.x, h},
                                  {r.x + r.w, 0, w - r.x - r.w, h},
                                  {0, 0, w, h - r.y - r.h},
                                  {0, h - r.y, w, r.y}};
        gl.Enable(GL_SCISSOR_TEST);
        for (const SDL_Rect &bar : bars) {
            if (bar.w <= 0 || bar.h <= 0) continue;
            gl.Scissor(bar.x, bar.y, bar.w, bar.h);
            gl.Clear(GL_COLOR_BUFFER_BIT);
        }
        gl.Disable(GL_SCISSOR_TEST);
    }

    // Clears the drawable to black and draws the frame into its letterbox.
    void Draw(int w, int h, bool haveFrame)
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, w, h);
        gl.ClearColor(0, 0, 0, 1);
        if (!haveFrame || w <= 0 || h <= 0) {
            gl.Clear(GL_COLOR_BUFFER_BIT);
            return;
        }
        SDL_Rect r = PictureRect(w, h);
        ClearBars(w, h, r);
        int kx = (r.w + screenWidth - 1) / screenWidth;
        int ky = (r.h + screenHeight - 1) / screenHeight;
        if (kx < 1) kx = 1;
        if (ky < 1) ky = 1;
        if (bigW != kx * screenWidth || bigH != ky * screenHeight) {
            bigW = kx * screenWidth;
            bigH = ky * screenHeight;
            SetUpTexture(gl, bigTexture, bigW, bigH, GL_LINEAR, nullptr);
            Attach(bigTarget, bigTexture);
        }
        // Whole-number scale-up, sharp.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frameTarget);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, bigTarget);
        gl.BlitFramebuffer(0, 0, screenWidth, screenHeight, 0, 0, bigW, bigH, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Down to the letterbox, smooth; row 0 of the frame is the top, and
        // the drawable counts rows from the bottom.
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bigTarget);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        gl.BlitFramebuffer(0, 0, bigW, bigH, r.x, h - r.y, r.x + r.w, h - r.y - r.h, GL_COLOR_BUFFER_BIT,
                           GL_LINEAR);
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    }
};
}  // namespace

Host *SdlHost(void)
{
    static SdlWindow host;
    return &host;
}
