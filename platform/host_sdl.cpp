// The SDL host: a window that shows screen memory through the DAC, and the
// keyboard typed into it.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/ports.h"
#include "platform/video.h"

namespace {
// DOS scan codes of the extended keys, sent as 0 then the code.
int ExtendedScanCode(SDL_Keycode key)
{
    switch (key) {
    case SDLK_UP: return 0x48;
    case SDLK_DOWN: return 0x50;
    case SDLK_LEFT: return 0x4B;
    case SDLK_RIGHT: return 0x4D;
    case SDLK_HOME: return 0x47;
    case SDLK_END: return 0x4F;
    case SDLK_PAGEUP: return 0x49;
    case SDLK_PAGEDOWN: return 0x51;
    case SDLK_INSERT: return 0x52;
    case SDLK_DELETE: return 0x53;
    case SDLK_F1: return 0x3B;
    case SDLK_F2: return 0x3C;
    case SDLK_F3: return 0x3D;
    case SDLK_F4: return 0x3E;
    case SDLK_F5: return 0x3F;
    case SDLK_F6: return 0x40;
    case SDLK_F7: return 0x41;
    case SDLK_F8: return 0x42;
    case SDLK_F9: return 0x43;
    case SDLK_F10: return 0x44;
    case SDLK_F11: return 0x85;
    default: return -1;
    }
}

struct SdlWindow final : Host {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    uint32_t pixels[screenBytes];

    bool Open(char *error, int errorSize) override
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            std::snprintf(error, static_cast<size_t>(errorSize), "no display (%s)", SDL_GetError());
            return false;
        }
        // SDL falls back to a window nobody sees when there is no display;
        // that is no display unless a test asked for it by name.
        const char *driver = SDL_GetCurrentVideoDriver();
        const char *wanted = std::getenv("SDL_VIDEODRIVER");
        if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
            !(wanted && std::strcmp(wanted, driver) == 0)) {
            std::snprintf(error, static_cast<size_t>(errorSize), "no display found (DISPLAY is not set)");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        window = SDL_CreateWindow("tessaly", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960,
                                  SDL_WINDOW_RESIZABLE);
        if (window) renderer = SDL_CreateRenderer(window, -1, 0);
        if (renderer) {
            SDL_RenderSetLogicalSize(renderer, 320, 240);
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
        }
        if (!texture) {
            std::snprintf(error, static_cast<size_t>(errorSize), "the window could not be made (%s)", SDL_GetError());
            Close();
            return false;
        }
        SDL_StartTextInput();
        return true;
    }

    void Close() override
    {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        bool wasOpen = window != nullptr;
        texture = nullptr;
        renderer = nullptr;
        window = nullptr;
        if (wasOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Present(const uint8_t *screen, const uint8_t *dac) override
    {
        if (!texture) return;
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            uint32_t r = DacComponentTo8(dac[i * 3]);
            uint32_t g = DacComponentTo8(dac[i * 3 + 1]);
            uint32_t b = DacComponentTo8(dac[i * 3 + 2]);
            colours[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
        for (int i = 0; i < screenBytes; ++i) pixels[i] = colours[screen[i]];
        SDL_UpdateTexture(texture, nullptr, pixels, 320 * 4);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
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
            case SDL_TEXTINPUT:
                for (const char *p = event.text.text; *p; ++p) {
                    unsigned char c = static_cast<unsigned char>(*p);
                    if (c < 128) KeyPush(c);
                }
                break;
            case SDL_KEYDOWN: {
                SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_RETURN || key == SDLK_KP_ENTER) KeyPush(13);
                else if (key == SDLK_ESCAPE) KeyPush(27);
                else if (key == SDLK_BACKSPACE) KeyPush(8);
                else if (key == SDLK_TAB) KeyPush(9);
                else if (int code = ExtendedScanCode(key); code >= 0) {
                    KeyPush(0);
                    KeyPush(static_cast<unsigned char>(code));
                }
                break;
            }
            default:
                break;
            }
        }
    }
};
}  // namespace

Host *SdlHost(void)
{
    static SdlWindow host;
    return &host;
}
