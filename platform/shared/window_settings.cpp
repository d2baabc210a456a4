// The window's own settings.
#include "platform/shared/window_settings.h"

#include <cstdint>

#include "platform/shared/settings.h"

namespace {
// Gathers the window's environment settings into one WindowSettings. For the enum settings, a
// word's place in its table is cast straight to the enum, so each table must keep its enum's
// order. Values go into a local copy first, and the caller's struct is replaced only when none was
// refused.
const char *const lookNames[lookCount] = {"sharp", "crt", "nearest"};
}  // namespace

bool ReadWindowSettings(WindowSettings *out, char *error, int size)
{
    static const char *const shots[] = {"shaped", "raw"};
    static const char *const presents[] = {"vsync", "free"};
    static const char *const renderers[] = {"auto", "gl", "cpu"};
    static const char *const cursors[] = {"shown", "hidden"};
    // Starts from the struct's defaults, so success also resets fields that have no setting, such
    // as title.
    WindowSettings s;
    int look = s.look, shot = s.shot, present = s.present, renderer = s.renderer, cursor = 0;
    uint64_t screen = 0;
    if (!ReadChoiceSetting("TESSALY_LOOK", lookNames, lookCount, &look, error, size) ||
        !ReadChoiceSetting("TESSALY_SHOT", shots, 2, &shot, error, size) ||
        !ReadChoiceSetting("TESSALY_PRESENT", presents, 2, &present, error, size) ||
        !ReadChoiceSetting("TESSALY_RENDERER", renderers, 3, &renderer, error, size) ||
        !ReadChoiceSetting("TESSALY_CURSOR", cursors, 2, &cursor, error, size) ||
        !ReadNumberSetting("TESSALY_SCREEN", 0, 63, "a display's number from 0 to 63", &screen, error, size))
        return false;
    s.hideCursor = cursor == 1;
    s.screen = static_cast<int>(screen);
    s.fullScreen = ReadFlagSetting("TESSALY_FULLSCREEN");
    s.look = static_cast<LookKind>(look);
    s.shot = static_cast<ShotKind>(shot);
    s.present = static_cast<PresentKind>(present);
    s.renderer = static_cast<RendererKind>(renderer);
    // The text stays the environment's own, and whether it names a folder is not checked here.
    if (const char *dir = ReadTextSetting(shotDirSetting)) s.shotDir = dir;
    s.stats = ReadFlagSetting("TESSALY_STATS");
    *out = s;
    return true;
}

const char *LookName(LookKind look)
{
    // A number outside the table gives "?" instead of reading past its end.
    return look >= 0 && look < lookCount ? lookNames[look] : "?";
}
