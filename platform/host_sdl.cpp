// The SDL host: a window that shows screen memory through the DAC, and the
// keyboard typed into it. It puts together the window's parts in
// platform/window/: the display it opens on (display_probe), the presenter
// thread that shows the frames (presenter) drawing with OpenGL (gl), the keys
// (keys) and the screenshot key (screenshot). SDL's events are pumped on the
// main thread only.
#include <SDL.h>

#include <cstdio>

#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/window/display_probe.h"
#include "platform/window/gl.h"
#include "platform/window/keys.h"
#include "platform/window/presenter.h"
#include "platform/window/screenshot.h"

namespace {
struct SdlWindow final : Host {
    SDL_Window *window = nullptr;
    GlPicture picture;
    Presenter presenter;   // after the picture it draws with: ends first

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
        bool ok = picture.Open(window, error, size);
        if (ok) {
            int w = 0, h = 0;
            picture.DrawableSize(&w, &h);
            ok = presenter.Start(&picture, w, h, error, size);
        }
        if (!ok) {
            Close();
            return false;
        }
        SDL_StartTextInput();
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
        presenter.Stop();
        picture.Close();
        SDL_DestroyWindow(window);
        window = nullptr;
        LeaveDisplay();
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

    // A key that gives no text: the window's own keys (Alt+Enter, F12), else
    // one for the keyboard queue.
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
            const Frame *shown = presenter.Posted();
            if (!key.repeat && shown) SaveScreenshot(shown->screen, shown->dac);
            return;
        }
        TypeKey(sym, mod);
    }

    void DrawableChanged()
    {
        int w = 0, h = 0;
        picture.DrawableSize(&w, &h);
        presenter.Resize(w, h);
    }

    void ToggleFullScreen()
    {
        bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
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
