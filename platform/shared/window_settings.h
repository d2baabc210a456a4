// The window's own settings: how the picture is drawn and shown, and where
// and how the screenshot key saves. Read with the stand-in's settings at
// start (MachineSettings); the SDL window and the page both use them.
#pragma once

enum LookKind { lookSharp, lookCrt, lookNearest, lookCount };
enum ShotKind { shotShaped, shotRaw };
enum PresentKind { presentVsync, presentFree };
enum RendererKind { rendererAuto, rendererGl, rendererCpu };

// The setting that names the screenshots' folder.
constexpr char shotDirSetting[] = "TESSALY_SHOT_DIR";

struct WindowSettings {
    LookKind look = lookSharp;
    ShotKind shot = shotShaped;
    PresentKind present = presentVsync;
    RendererKind renderer = rendererAuto;
    const char *shotDir = nullptr;   // from shotDirSetting; null: the current directory
    bool stats = false;              // say at the close how many frames were shown
    bool fullScreen = false;         // the show mode: the window opens full screen
    int screen = 0;                  // on this display (SDL's index; 0 the primary)
    bool hideCursor = false;         // the show mode: no mouse cursor over the window
    const char *title = "Vessalumine";   // the window's, set by the program (not a setting)
};

// Reads `*settings` from TESSALY_LOOK, TESSALY_SHOT, TESSALY_PRESENT,
// TESSALY_RENDERER, TESSALY_SHOT_DIR, TESSALY_STATS and TESSALY_FULLSCREEN
// (any value but empty or 0), TESSALY_SCREEN (0 to 63) and TESSALY_CURSOR
// (shown or hidden); unset variables keep the defaults. Returns true, or false with a
// one-line reason in `error` (`size` bytes) when a value is not understood.
bool ReadWindowSettings(WindowSettings *settings, char *error, int size);

// The look's name as the setting spells it: "sharp", "crt", "nearest".
const char *LookName(LookKind look);
