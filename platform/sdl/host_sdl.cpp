// The SDL host: a window that shows screen memory through the DAC, and the
// keyboard typed into it. It puts together the window's parts in
// platform/sdl/: the display it opens on (display_probe), the presenter
// thread that shows the frames (presenter) drawing with OpenGL (gl) or, where
// the display's OpenGL is a software one, with the CPU's scaler into the
// window's surface (soft), the keys (keys), the window's own keys' notes
// (note) and the screenshot key (screenshot). SDL's events are pumped on the
// main thread only.
#include <SDL.h>

#include <chrono>
#include <cstdio>

#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/sdl/display_probe.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_module.h"
#include "platform/sdl/soft.h"
#include "platform/shared/screenshot.h"
#include "platform/shared/window_settings.h"

namespace {
// The window's title: the intro's name.
constexpr const char *windowTitle = "Vessalumine";

struct SdlWindow final : Host {
    SDL_Window *window = nullptr;
    GlPicture glPicture;
    SoftPicture softPicture;
    Picture *picture = nullptr;   // the one of the two in use
    Presenter presenter;          // after the pictures it draws with: ends first
    LookKind look = lookSharp;
    bool lookChosen = false;      // the setting read at the first open
    bool swallowText = false;     // the text of a window key that follows it
    int windowedW = 0, windowedH = 0;   // the window's size before full screen
    std::chrono::steady_clock::time_point openedAt;

    bool Open(char *error, int errorSize) override
    {
        if (window) return true;
        const size_t size = static_cast<size_t>(errorSize);
        const WindowSettings &settings = WindowSettingsInForce();
        if (!lookChosen) {
            look = settings.look;
            lookChosen = true;
        }
        if (!ReachDisplay(error, size)) return false;
        int scale = StartingScale();
        bool ok = false;
        if (settings.renderer != rendererCpu) {
            ok = OpenGl(scale, settings, error, size);
            if (!ok && settings.renderer == rendererGl) {
                LeaveDisplay();
                return false;
            }
        }
        if (!ok) ok = OpenSoft(scale, error, size);
        if (!ok) {
            LeaveDisplay();
            return false;
        }
        SDL_SetWindowMinimumSize(window, 160, 120);
        SDL_ShowWindow(window);
        int w = 0, h = 0;
        DrawableSize(&w, &h);
        presenter.SetLook(look);
        if (!presenter.Start(picture, w, h, error, size)) {
            Close();
            return false;
        }
        openedAt = std::chrono::steady_clock::now();
        SDL_StartTextInput();
        return true;
    }

    SDL_Window *MakeWindow(int scale, Uint32 flags)
    {
        return SDL_CreateWindow(windowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale,
                                flags | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }

    // OpenGL, unless it is a software rasteriser and the choice is left to
    // the program.
    bool OpenGl(int scale, const WindowSettings &settings, char *error, size_t size)
    {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        ChooseSoftwareRasteriserThreads();
        window = MakeWindow(scale, SDL_WINDOW_OPENGL);
        if (!window) {
            std::snprintf(error, size, "the window could not be made (%s)", SDL_GetError());
            return false;
        }
        bool ok = glPicture.Open(window, settings.present == presentVsync, error, size);
        if (ok && settings.renderer == rendererAuto && IsSoftwareRenderer(glPicture.Renderer())) ok = false;
        if (!ok) {
            glPicture.Close();
            SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        }
        picture = &glPicture;
        return true;
    }

    bool OpenSoft(int scale, char *error, size_t size)
    {
        window = MakeWindow(scale, 0);
        if (!window) {
            std::snprintf(error, size, "the window could not be made (%s)", SDL_GetError());
            return false;
        }
        if (!softPicture.Open(window, error, size)) {
            SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        }
        picture = &softPicture;
        return true;
    }

    void Close() override
    {
        if (!window) return;
        // A display that has gone takes the window with it; the presenter
        // may be held inside a call to it for good, and every SDL call
        // that reaches the display would meet the loss again.
        if (MachineDisplayIsLost()) {
            window = nullptr;
            return;
        }
        if (WindowSettingsInForce().stats) SayStats();
        presenter.Stop();
        glPicture.Close();
        softPicture.Close();
        picture = nullptr;
        SDL_DestroyWindow(window);
        window = nullptr;
        LeaveDisplay();
    }

    void SayStats()
    {
        long posted = 0, shown = 0;
        presenter.Counts(&posted, &shown);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - openedAt).count();
        char swaps[32] = "";
        if (picture == &glPicture) std::snprintf(swaps, sizeof swaps, ", swap interval %d", glPicture.SwapInterval());
        std::fprintf(stderr, "tessaly: window: %s%s, %ld frames posted, %ld shown in %.2f s (%.1f a second)\n",
                     picture == &glPicture ? glPicture.Renderer() : "the CPU's scaler", swaps, posted, shown, seconds,
                     seconds > 0 ? static_cast<double>(shown) / seconds : 0.0);
    }

    void Present(const uint8_t *screen, const uint8_t *dac) override
    {
        if (!window) return;
        presenter.Post(screen, dac);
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
                    presenter.SetVisible(false);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    presenter.SetVisible(true);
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
                if (swallowText) swallowText = false;
                else TypeText(event.text.text);
                break;
            case SDL_KEYDOWN:
                KeyDown(event.key);
                break;
            default:
                break;
            }
        }
    }

    // A key that gives no text: the window's own keys (Alt+Enter, Alt+L,
    // F12), else one for the keyboard queue.
    void KeyDown(const SDL_KeyboardEvent &key)
    {
        SDL_Keycode sym = key.keysym.sym;
        Uint16 mod = key.keysym.mod;
        bool alt = (mod & KMOD_ALT) != 0;
        swallowText = false;
        if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && alt) {
            if (!key.repeat) ToggleFullScreen();
            return;
        }
        if (sym == SDLK_l && alt) {
            // The letter's text event that follows is the window's too.
            swallowText = true;
            if (!key.repeat) NextLook();
            return;
        }
        if (sym == SDLK_F12) {
            if (!key.repeat) Screenshot();
            return;
        }
        TypeKey(sym, mod);
    }

    void NextLook()
    {
        look = static_cast<LookKind>((look + 1) % lookCount);
        presenter.SetLook(look);
        char note[32];
        std::snprintf(note, sizeof note, "look: %s", LookName(look));
        presenter.ShowNote(note);
    }

    void Screenshot()
    {
        const Frame *shown = presenter.Posted();
        if (!shown) return;
        const WindowSettings &settings = WindowSettingsInForce();
        char message[512];
        if (!SaveScreenshot(shown->screen, shown->dac, settings.shot, settings.shotDir,
                            settings.shotDir ? shotDirSetting : nullptr, message, sizeof message))
            std::fprintf(stderr, "tessaly: %s\n", message);
        presenter.ShowNote(message);
    }

    void DrawableSize(int *w, int *h) const
    {
        if (picture == &glPicture) glPicture.DrawableSize(w, h);
        else softPicture.DrawableSize(w, h);
        XWindowSize(window, w, h);
    }

    void DrawableChanged()
    {
        int w = 0, h = 0;
        DrawableSize(&w, &h);
        presenter.Resize(w, h);
    }

    // Full screen is asked of the window manager; where none takes the
    // request the window keeps its size, and the picture is laid out for
    // that (DrawableSize). On the way out the window is given its windowed
    // size again, which SDL does not restore where nothing had changed it.
    void ToggleFullScreen()
    {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!full) SDL_GetWindowSize(window, &windowedW, &windowedH);
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (full) SDL_SetWindowSize(window, windowedW, windowedH);
        SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
        DrawableChanged();
    }
};
}  // namespace

Host *SdlHost(void)
{
    // Never destroyed: the program closes the window on its way out, and
    // nothing is left for exit() to do with it (a destructor run by an
    // exit() from another thread, or from a library, would join the
    // presenter from wherever that exit() was called).
    static SdlWindow *host = new SdlWindow;
    return host;
}
