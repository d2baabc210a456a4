// The window's own settings: how the picture is drawn and shown, and where
// and how the screenshot key saves.
#pragma once

enum LookKind { lookSharp, lookCrt, lookNearest, lookCount };
enum ShotKind { shotShaped, shotRaw };
enum PresentKind { presentVsync, presentFree };
enum RendererKind { rendererAuto, rendererGl, rendererCpu };

struct WindowSettings {
    LookKind look = lookSharp;
    ShotKind shot = shotShaped;
    PresentKind present = presentVsync;
    RendererKind renderer = rendererAuto;
    const char *shotDir = nullptr;   // null: the current directory
    bool stats = false;              // say at the close how many frames were shown
};

// Reads the settings in force from TESSALY_LOOK, TESSALY_SHOT,
// TESSALY_PRESENT, TESSALY_RENDERER, TESSALY_SHOT_DIR and TESSALY_STATS (any
// value but empty or 0); the stand-in's settings reader calls this, and
// without a call the defaults hold. Returns true, or false with a one-line
// reason in `error` (`size` bytes) when a value is not understood.
bool ReadWindowSettings(char *error, int size);

// The settings in force.
const WindowSettings &WindowSettingsInForce(void);

// The look's name as the setting spells it: "sharp", "crt", "nearest".
const char *LookName(LookKind look);
