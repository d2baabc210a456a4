// The window's own settings.
#include "platform/window/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Turns environment variables into one settings record, handed out by reference. Each choice is
// matched against a word list, and the record in force is replaced only after every choice has
// been understood, so a bad value leaves the earlier settings whole.
const char *const lookNames[lookCount] = {"sharp", "crt", "nearest"};
WindowSettings inForce;

// Reads variable `name` as one of `count` words; an unset or empty variable
// leaves `*choice` as it is. Returns false with the words named in `error`.
bool ReadChoice(const char *name, const char *const *words, int count, int *choice, char *error, int size)
{
    const char *value = std::getenv(name);
    if (!value || !*value) return true;
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(value, words[i]) == 0) {
            *choice = i;
            return true;
        }
    }
    char list[96] = "";
    for (int i = 0; i < count; ++i) {
        const char *joint = i == 0 ? "" : i == count - 1 ? " or " : ", ";
        // Appends at the end of what is there; for the three looks the joints give "sharp, crt or
        // nearest".
        std::snprintf(list + std::strlen(list), sizeof list - std::strlen(list), "%s%s", joint, words[i]);
    }
    std::snprintf(error, static_cast<size_t>(size), "%s must be %s, not \"%.100s\"", name, list, value);
    return false;
}
}  // namespace

bool ReadWindowSettings(char *error, int size)
{
    static const char *const shots[] = {"shaped", "raw"};
    static const char *const presents[] = {"vsync", "free"};
    static const char *const renderers[] = {"auto", "gl", "cpu"};
    WindowSettings s;
    // ReadChoice gives a word's place in its list, which is cast to the enum below, so each list
    // must keep its enum's order: "crt" is 1, as is lookCrt.
    int look = s.look, shot = s.shot, present = s.present, renderer = s.renderer;
    if (!ReadChoice("TESSALY_LOOK", lookNames, lookCount, &look, error, size) ||
        !ReadChoice("TESSALY_SHOT", shots, 2, &shot, error, size) ||
        !ReadChoice("TESSALY_PRESENT", presents, 2, &present, error, size) ||
        !ReadChoice("TESSALY_RENDERER", renderers, 3, &renderer, error, size))
        return false;
    s.look = static_cast<LookKind>(look);
    s.shot = static_cast<ShotKind>(shot);
    s.present = static_cast<PresentKind>(present);
    s.renderer = static_cast<RendererKind>(renderer);
    const char *dir = std::getenv("TESSALY_SHOT_DIR");
    // Keeps getenv's pointer, not a copy, so the variable must not be changed while the settings
    // are in use.
    if (dir && *dir) s.shotDir = dir;
    const char *stats = std::getenv("TESSALY_STATS");
    s.stats = stats && *stats && std::strcmp(stats, "0") != 0;
    inForce = s;
    return true;
}

const WindowSettings &WindowSettingsInForce(void)
{
    return inForce;
}

const char *LookName(LookKind look)
{
    return look >= 0 && look < lookCount ? lookNames[look] : "?";
}
