// The SDL host: a window that shows screen memory through the DAC, and the
// keyboard typed into it. It puts together the window's parts in
// platform/sdl/: the display it opens on (display_probe), the presenter
// thread that shows the frames (presenter) drawing with OpenGL (gl) or, where
// the display's OpenGL is a software one, with the CPU's scaler into the
// window's surface (soft), the keys (keys), the window's own keys' notes
// (note), the viewer's timeline keys and overlay (overlay) and the screenshot
// key (screenshot). SDL's events are pumped on the main thread only.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/sdl/display_probe.h"
#include "platform/sdl/gl.h"
#include "platform/sdl/keys.h"
#include "platform/sdl/overlay.h"
#include "platform/sdl/presenter.h"
#include "platform/sdl/sdl_module.h"
#include "platform/sdl/soft.h"
#include "platform/shared/screenshot.h"
#include "platform/shared/window_settings.h"

namespace {
// The window's title: the intro's name, and while the show is paused that
// too.

// How far the timeline's seek keys go: five seconds of frames.
const long seekFrames = static_cast<long>(std::floor(5 * retraceHz));
// How long the overlay stays after a seek, a chapter or a speed.
constexpr std::chrono::seconds overlayAfterAction{2};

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
    bool screenNoted = false;     // a TESSALY_SCREEN beyond the displays was said
    std::chrono::steady_clock::time_point openedAt;
    // The timeline as the window shows it.
    bool paused = false;          // as the keys take it
    bool stepping = false;        // a step asked for and not yet held: still paused to the viewer
    bool titledPaused = false;    // as the title says
    Overlay overlay;              // as handed to the presenter
    std::chrono::steady_clock::time_point overlayUntil;   // shown until then after an action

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
        int display = Display(settings);
        int scale = StartingScale(display);
        bool ok = false;
        if (settings.renderer != rendererCpu) {
            ok = OpenGl(display, scale, settings, error, size);
            if (!ok && settings.renderer == rendererGl) {
                LeaveDisplay();
                return false;
            }
        }
        if (!ok) ok = OpenSoft(display, scale, settings, error, size);
        if (!ok) {
            LeaveDisplay();
            return false;
        }
        SDL_SetWindowMinimumSize(window, 160, 120);
        windowedW = 320 * scale;
        windowedH = 240 * scale;
        SDL_ShowWindow(window);
        SDL_ShowCursor(settings.fullScreen || settings.hideCursor ? SDL_DISABLE : SDL_ENABLE);
        paused = stepping = titledPaused = false;
        overlay = Overlay{};
        overlayUntil = {};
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

    // The display the window opens on: the one TESSALY_SCREEN names, or the
    // primary when there is no such display (said once on stderr).
    int Display(const WindowSettings &settings)
    {
        int count = SDL_GetNumVideoDisplays();
        if (settings.screen < count || settings.screen == 0) return settings.screen;
        if (!screenNoted)
            std::fprintf(stderr, "tessaly: TESSALY_SCREEN=%d: no such display (there %s %d); the window opens on the "
                                 "primary display\n",
                         settings.screen, count == 1 ? "is" : "are", count);
        screenNoted = true;
        return 0;
    }

    // The window, centred on `display`; full screen on that display's
    // desktop when the show mode asks for it.
    SDL_Window *MakeWindow(int display, int scale, const WindowSettings &settings, Uint32 flags)
    {
        if (settings.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        const int at = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(display)));
        return SDL_CreateWindow(WindowSettingsInForce().title, at, at, 320 * scale, 240 * scale,
                                flags | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    }

    // OpenGL, unless it is a software rasteriser and the choice is left to
    // the program.
    bool OpenGl(int display, int scale, const WindowSettings &settings, char *error, size_t size)
    {
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        ChooseSoftwareRasteriserThreads();
        window = MakeWindow(display, scale, settings, SDL_WINDOW_OPENGL);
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

    bool OpenSoft(int display, int scale, const WindowSettings &settings, char *error, size_t size)
    {
        window = MakeWindow(display, scale, settings, 0);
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
        ShowTimeline();
        presenter.Post(screen, dac);
    }

    // The timeline as it stands, in the overlay and the title. A step runs
    // the show for a frame and holds it again: paused all along to the
    // viewer.
    void ShowTimeline()
    {
        TimelineView view;
        TimelineState(&view);
        if (view.paused) stepping = false;
        paused = view.paused || stepping;
        bool shown = view.inShow && (paused || std::chrono::steady_clock::now() < overlayUntil);
        Overlay now = OverlayOf(view, shown);
        now.paused = shown && paused;
        if (!(now == overlay)) {
            overlay = now;
            presenter.SetOverlay(overlay);
        }
        if (paused != titledPaused) {
            titledPaused = paused;
            const std::string title = WindowSettingsInForce().title;
            SDL_SetWindowTitle(window, (paused ? title + " (paused)" : title).c_str());
        }
    }

    void Pump() override
    {
        if (!window) return;
        // What the timeline did since (a pause holds the show with no
        // retraces, and Present, to come).
        ShowTimeline();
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
    // F12, the timeline's), else one for the keyboard queue.
    void KeyDown(const SDL_KeyboardEvent &key)
    {
        SDL_Keycode sym = key.keysym.sym;
        Uint16 mod = key.keysym.mod;
        bool alt = (mod & KMOD_ALT) != 0;
        swallowText = false;
        if (TimelineKey(key)) return;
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

    // The timeline's keys: true when `key` was one of them (and so never
    // the show's). Pause and F5 pause and resume; Alt with Left and Right
    // seek five seconds, with Page Up and Page Down go to the chapters, with
    // 1, 2 and 4 set the speed; while paused, Left and Right step a frame,
    // Page Up and Page Down go to the chapters, Home and End to the first
    // and last frames. In the show mode (its loop on) Esc ends the program.
    bool TimelineKey(const SDL_KeyboardEvent &key)
    {
        SDL_Keycode sym = key.keysym.sym;
        bool alt = (key.keysym.mod & KMOD_ALT) != 0;
        if (sym == SDLK_PAUSE || sym == SDLK_F5) {
            if (!key.repeat) {
                // Done at the poll that follows these events: the keys after
                // it in them take the show as paused, or not.
                TimelineDo(paused ? timelineResume : timelinePause, 0);
                paused = !paused;
                stepping = false;
            }
            return true;
        }
        if (sym == SDLK_ESCAPE) {
            TimelineView view;
            TimelineState(&view);
            if (!view.loop) return false;
            MachineRequestAbort(0);
            return true;
        }
        if (alt) {
            switch (sym) {
            case SDLK_LEFT: return Act(timelineSeekBy, -seekFrames);
            case SDLK_RIGHT: return Act(timelineSeekBy, seekFrames);
            case SDLK_PAGEUP: return Act(timelinePreviousChapter, 0);
            case SDLK_PAGEDOWN: return Act(timelineNextChapter, 0);
            case SDLK_1:
            case SDLK_2:
            case SDLK_4:
                // The digit's text event that follows is the window's too.
                swallowText = true;
                if (!key.repeat) Act(timelineSpeed, sym == SDLK_1 ? 1 : sym == SDLK_2 ? 2 : 4);
                return true;
            default: return false;
            }
        }
        if (!paused) return false;
        switch (sym) {
        case SDLK_LEFT: return Act(timelineBack, 0);
        case SDLK_RIGHT: return Act(timelineStep, 0);
        case SDLK_PAGEUP: return Act(timelinePreviousChapter, 0);
        case SDLK_PAGEDOWN: return Act(timelineNextChapter, 0);
        case SDLK_HOME: return Act(timelineSeek, 1);
        case SDLK_END: {
            TimelineView view;
            TimelineState(&view);
            // Not known yet: far past the end, which is the last frame.
            return Act(timelineSeek, view.lastFrame > 0 ? view.lastFrame : 1000000000L);
        }
        default: return false;
        }
    }

    // Asks the timeline for `action`; a seek, a chapter or a speed shows the
    // overlay for a while.
    bool Act(TimelineAction action, long value)
    {
        TimelineDo(action, value);
        if (action == timelineStep) stepping = true;
        else if (action != timelineBack) overlayUntil = std::chrono::steady_clock::now() + overlayAfterAction;
        return true;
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
        SDL_ShowCursor(full && !WindowSettingsInForce().hideCursor ? SDL_ENABLE : SDL_DISABLE);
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
