// The keys typed into the window, as the PC's keyboard gives them.
#include "platform/sdl/keys.h"

#include "platform/keyboard.h"

namespace {
// DOS scan codes of the extended keys, sent as 0 then the code; -1 for a key
// that is not one. The keypad's keys count only with Num Lock off.
int ExtendedScanCode(SDL_Keycode key, bool numLock)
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
    default: break;
    }
    if (numLock) return -1;
    switch (key) {
    case SDLK_KP_8: return 0x48;
    case SDLK_KP_2: return 0x50;
    case SDLK_KP_4: return 0x4B;
    case SDLK_KP_6: return 0x4D;
    case SDLK_KP_7: return 0x47;
    case SDLK_KP_1: return 0x4F;
    case SDLK_KP_9: return 0x49;
    case SDLK_KP_3: return 0x51;
    case SDLK_KP_0: return 0x52;
    case SDLK_KP_PERIOD: return 0x53;
    default: return -1;
    }
}
}  // namespace

void TypeText(const char *text)
{
    for (const char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 128) KeyPush(c);
    }
}

void TypeKey(SDL_Keycode key, Uint16 mod)
{
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) KeyPush(13);
    else if (key == SDLK_ESCAPE) KeyPush(27);
    else if (key == SDLK_BACKSPACE) KeyPush(8);
    else if (key == SDLK_TAB) KeyPush(9);
    else if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && key >= SDLK_a && key <= SDLK_z)
        KeyPush(static_cast<unsigned char>(key - SDLK_a + 1));
    else if (int code = ExtendedScanCode(key, (mod & KMOD_NUM) != 0); code >= 0) {
        KeyPush(0);
        KeyPush(static_cast<unsigned char>(code));
    }
}
