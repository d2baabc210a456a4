// tessaly-gallery: a tour of the graphics library's extras on the stand-in PC:
// the BIOS character set, the pixel and line primitives, the four wipes and
// the clipped polygon outlines.
//
//   tessaly-gallery             in a window, about 40 seconds; Esc or q quits,
//                               any other key skips a pause
//   tessaly-gallery --png DIR   headless on the virtual clock, writing
//                               snapshots of every stage to DIR as PNG files
//   tessaly-gallery --version   its version
//
// The TESSALY_* settings of the stand-in apply as for the show. The wipes run
// exactly as the library's whole operations do; where a wipe would be over
// before the window shows a frame (the dissolves and the melt run as fast as
// the processor allows), the gallery runs it in its parts, a slice per
// retrace, with the same pixels and the same draws of rand.
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/bios_text.h"
#include "gfx/double_buffer.h"
#include "gfx/polygon.h"
#include "gfx/primitives.h"
#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "platform/capture.h"
#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/shared/png.h"
#include "platform/shared/system_files.h"
#include "platform/video.h"

namespace {
const char *snapshotDir = nullptr;   // null: no snapshots
int snapshotCount = 0;

// Colours of the gallery's palette.
constexpr int16_t black = 0;
constexpr int16_t white = 15;
constexpr int16_t grey = 8;
constexpr int16_t yellow = 14;
constexpr int16_t cyan = 11;
constexpr int16_t firstHue = 16;   // 16 to 255: a wheel of 240 hues
constexpr int hueCount = 240;

void Snapshot(const char *name)
{
    if (!snapshotDir) return;
    char path[1024];
    std::snprintf(path, sizeof path, "%s/%02d-%s.png", snapshotDir, ++snapshotCount, name);
    if (!WritePalettedPng(path, VideoMemory(), screenWidth, screenHeight, DacBytes(), 5, 6)) {
        std::fprintf(stderr, "tessaly-gallery: cannot write %s: %s\n", path, std::strerror(errno));
        MachineExit(1);
    }
    std::printf("wrote %s\n", path);
}

// The folder the snapshots go to: made when it is not there (one level, as
// mkdir makes it), refused when it is a file. False with the reason said.
bool MakeSnapshotDir(const char *dir)
{
    struct stat st;
    if (stat(dir, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        std::fprintf(stderr, "tessaly-gallery: --png %s: that is a file, not a folder\n", dir);
        return false;
    }
    if (SystemMakeFolder(dir) != 0) {
        std::fprintf(stderr, "tessaly-gallery: cannot make the folder %s: %s\n", dir, std::strerror(errno));
        return false;
    }
    return true;
}

// Leaves the gallery when Esc or q was pressed; true when another key was.
bool KeyPressed()
{
    if (!KeyWaiting()) return false;
    const int key = KeyRead();
    if (key == 27 || key == 'q' || key == 'Q' || key < 0) {
        SetVideoMode(3);
        MachineExit(0);
    }
    return true;
}

// Shows the screen for about `ticks` BIOS ticks, or until a key.
void Pause(int ticks)
{
    for (int i = 0; i < ticks; ++i) {
        WaitTicks(1);
        if (KeyPressed()) return;
    }
}

// 0 black, 1 to 15 the PC's text colours, 16 to 255 a wheel of hues.
void SetGalleryPalette()
{
    static const PaletteEntry text[16] = {{0, 0, 0},   {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},  {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (int16_t i = 0; i < 16; ++i) SetPaletteEntry(i, &text[i]);
    for (int i = 0; i < hueCount; ++i) {
        const double h = 6.0 * i / hueCount;
        auto channel = [h](double offset) {
            double d = std::fmod(h + offset, 6.0);
            double v = d < 1 ? d : d < 3 ? 1 : d < 4 ? 4 - d : 0;
            return static_cast<uint8_t>(8 + 55 * v);
        };
        const PaletteEntry e = {channel(2), channel(0), channel(4)};
        SetPaletteEntry(static_cast<int16_t>(firstHue + i), &e);
    }
}

int16_t Hue(double t)
{
    int i = static_cast<int>(std::floor(t * hueCount)) % hueCount;
    if (i < 0) i += hueCount;
    return static_cast<int16_t>(firstHue + i);
}

int16_t Centre(const char *text)
{
    return static_cast<int16_t>(160 - 4 * static_cast<int>(std::strlen(text)));
}

// A caption in a black box, readable on any picture.
void Caption(int16_t y, const char *text, int16_t colour)
{
    const int16_t x = Centre(text);
    const int16_t right = static_cast<int16_t>(x + 8 * static_cast<int>(std::strlen(text)) + 3);
    for (int16_t row = static_cast<int16_t>(y - 4); row < y + 12; ++row) DrawHLine(static_cast<int16_t>(x - 4), right, row, black);
    DrawBiosText(x, y, colour, text, 1);
}

// ---- The character set ----

void ShowCharacterSet()
{
    DrawBiosText(Centre("tessaly graphics library"), 8, white, "tessaly graphics library", 1);
    DrawBiosText(Centre("the BIOS 8 x 8 character set"), 24, grey, "the BIOS 8 x 8 character set", 1);
    for (int code = 0; code < 128; ++code) {
        const int16_t x = static_cast<int16_t>(32 + 16 * (code % 16));
        const int16_t y = static_cast<int16_t>(48 + 14 * (code / 16));
        DrawBiosChar(x, y, static_cast<int8_t>(code), Hue(code / 128.0), 1);
    }
    // The same text over a band of colour, transparent and then opaque.
    for (int16_t x = 16; x < 304; ++x) DrawVLine(166, 179, x, Hue((x - 16) / 288.0));
    DrawBiosText(24, 169, white, "transparent", 1);
    DrawBiosText(200, 169, white, "opaque", 0);
    DrawBiosText(Centre("codes 128..255 draw nothing"), 186, grey, "codes 128..255 draw nothing", 1);
    Snapshot("character-set");
    Pause(70);
}

// ---- The primitives ----

void ShowPrimitives()
{
    // DrawHLineWords: colour bars, their ends on odd and even columns alike.
    for (int16_t y = 20; y < 90; ++y) {
        const int16_t left = static_cast<int16_t>(20 + (y % 7)), right = static_cast<int16_t>(300 - (y % 5));
        DrawHLineWords(left, right, y, Hue((y - 20) / 70.0));
    }
    // DrawHLine and DrawVLine: a grid.
    for (int16_t x = 20; x <= 300; x += 20) DrawVLine(100, 160, x, grey);
    for (int16_t y = 100; y <= 160; y += 12) DrawHLine(20, 300, y, grey);
    // PutScreenPixel and GetScreenPixel: a field of dots, each one the colour
    // of the bar above it.
    for (int16_t y = 101; y < 160; y += 3) {
        for (int16_t x = static_cast<int16_t>(21 + (y % 2)); x < 300; x += 4) {
            PutScreenPixel(x, y, GetScreenPixel(x, static_cast<int16_t>(20 + (x * 7 + y) % 70)));
        }
    }
    DrawBiosText(Centre("DrawHLineWords"), 6, white, "DrawHLineWords", 1);
    DrawBiosText(Centre("DrawHLine, DrawVLine, PutScreenPixel"), 166, white, "DrawHLine, DrawVLine, PutScreenPixel", 1);
    DrawBiosText(Centre("GetScreenPixel"), 178, white, "GetScreenPixel", 1);
    Snapshot("primitives");
    Pause(55);
}

// A picture for a wipe to take away: rings of colour around two centres.
void DrawWipePicture(const char *name)
{
    for (int16_t y = 0; y < 200; ++y) {
        for (int16_t x = 0; x < 320; ++x) {
            const double a = std::hypot(x - 100.0, y - 80.0), b = std::hypot(x - 230.0, y - 130.0);
            PutScreenPixel(x, y, Hue((a + b) / 160.0 + 0.1 * std::sin(x / 23.0)));
        }
    }
    Caption(92, name, white);
}

// ---- The wipes ----

int fadeSnapshotAt = 0;

void FadeObserver(uint64_t retrace, void *)
{
    if (static_cast<int>(retrace) == fadeSnapshotAt) Snapshot("fade-to-black");
}

void ShowFade()
{
    DrawWipePicture("FadeToBlack");
    Snapshot("fade-start");
    Pause(36);
    // A snapshot a third of the way through (the fade's 60 ticks are about
    // 230 retraces).
    fadeSnapshotAt = static_cast<int>(RetraceCount()) + 77;
    SetRetraceObserver(FadeObserver, nullptr);
    FadeToBlack();
    SetRetraceObserver(nullptr, nullptr);
    Pause(18);
    SetGalleryPalette();
}

void ShowDissolveRandom()
{
    DrawWipePicture("DissolveRandom");
    Pause(36);
    // 300,001 pixels as 150 slices of 2,000 and one more pixel.
    for (int slice = 0; slice < 150; ++slice) {
        DissolveRandomPixels(2000);
        if (slice == 50) Snapshot("dissolve-random");
        WaitRetrace();
        if (KeyPressed()) break;
    }
    DissolveRandomPixels(1);
    Snapshot("dissolve-random-end");
    Pause(18);
}

void ShowDissolveStepping()
{
    DrawWipePicture("DissolveStepping");
    Pause(36);
    DissolveWalk walk;
    DissolveSteppingStart(&walk);
    for (int slice = 0; slice < 125; ++slice) {
        DissolveSteppingPixels(&walk, 800);
        if (slice == 40) Snapshot("dissolve-stepping");
        WaitRetrace();
        if (KeyPressed()) break;
    }
    Snapshot("dissolve-stepping-end");   // column 0 and row 0 stay
    Pause(18);
}

void ShowMelt()
{
    DrawWipePicture("MeltScreen");
    Pause(36);
    MeltColumnPair pairs[meltPairCount];
    MeltSetUp(pairs);
    for (int16_t step = 1; step <= meltStepCount; ++step) {
        MeltStep(pairs, step);
        if (step == 450) Snapshot("melt");
        if (step % 12 == 0) {
            WaitRetrace();
            if (KeyPressed()) break;
        }
    }
    Snapshot("melt-end");
    Pause(18);
}

// ---- Polygons ----

struct Shape {
    Polygon polygon;
    PolygonVertex vertices[10];
    int16_t spin;   // degrees per frame
    int16_t dx, dy;
};

void MakeShape(Shape *s, int vertexCount, const float radii[2], int16_t x, int16_t y, int16_t colour, int16_t spin,
               int16_t dx, int16_t dy)
{
    for (int i = 0; i < vertexCount; ++i) {
        const double angle = 2 * 3.14159265358979 * i / vertexCount;
        const float r = radii[i % 2];
        s->vertices[i] = {static_cast<float>(r * std::cos(angle)), static_cast<float>(r * std::sin(angle))};
    }
    s->polygon = {colour, 0, 1, 0, x, y, static_cast<int16_t>(vertexCount), s->vertices};
    s->spin = spin;
    s->dx = dx;
    s->dy = dy;
}

void ShowPolygons()
{
    if (CreateDoubleBuffer(200) != 1) {
        std::fprintf(stderr, "tessaly-gallery: no memory for the double buffer\n");
        MachineExit(1);
    }
    InitPolygonTables();
    clipWindow = {64, 40, 255, 163};

    static Shape shapes[4];
    const float star[2] = {46, 18}, hexagon[2] = {34, 34}, triangle[2] = {40, 40}, square[2] = {28, 28};
    MakeShape(&shapes[0], 10, star, 90, 70, Hue(0.0), 3, 2, 1);
    MakeShape(&shapes[1], 6, hexagon, 220, 120, Hue(0.33), -2, -1, 2);
    MakeShape(&shapes[2], 3, triangle, 160, 100, Hue(0.6), 5, 3, -2);
    MakeShape(&shapes[3], 4, square, 250, 60, Hue(0.8), -4, -2, -1);
    shapes[3].polygon.closed = 0;   // an open shape: three edges of four

    for (int frame = 0; frame < 420; ++frame) {
        ClearDoubleBuffer(black);
        for (Shape &s : shapes) {
            // What lies outside the window, unclipped and dim, then the clipped outline.
            Polygon ghost = s.polygon;
            ghost.colour = grey;
            DrawPolygon(&ghost);
            DrawPolygonClipped(&s.polygon);
        }
        DrawBiosTextInBuffer(Centre("DrawPolygonClipped and ClipLine"), 8, white, "DrawPolygonClipped and ClipLine", 1);
        DrawBiosTextInBuffer(Centre("clipWindow drawn by DrawClipWindow"), 182, grey, "clipWindow drawn by DrawClipWindow",
                             1);
        WaitRetrace();
        FlipToScreen(doubleBufferPixels);
        DrawClipWindow(yellow);
        if (frame == 90) Snapshot("polygons");
        if (frame == 300) Snapshot("polygons-later");
        if (KeyPressed()) break;

        for (Shape &s : shapes) {
            RotatePolygon(&s.polygon, s.spin);
            MovePolygon(&s.polygon, s.dx, s.dy);
            // Bounce off a frame a little larger than the screen, so the
            // shapes cross the window's border and the screen's edge.
            if (s.polygon.x < 10 || s.polygon.x > 310) s.dx = static_cast<int16_t>(-s.dx);
            if (s.polygon.y < 10 || s.polygon.y > 190) s.dy = static_cast<int16_t>(-s.dy);
        }
        // A slow breath of the square: scaled up and back every 60 frames.
        ScalePolygon(&shapes[3].polygon, (frame / 30) % 2 == 0 ? 1.01f : 1.0f / 1.01f);
    }
    FreeDoubleBuffer();
}
}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("tessaly-gallery %s\n", TESSALY_VERSION);
        return 0;
    }
    MachineSettings settings;
    char error[512];
    if (!ReadMachineSettings(&settings, error, sizeof error)) {
        std::fprintf(stderr, "tessaly-gallery: %s\n", error);
        return 64;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            snapshotDir = argv[++i];
            settings.display = displayNone;
            settings.clock = clockVirtual;
        } else {
            std::fprintf(stderr, "usage: tessaly-gallery [--png DIR] | --version\n");
            return 64;
        }
    }
    if (snapshotDir && !MakeSnapshotDir(snapshotDir)) return 1;
    settings.window.title = "tessaly gallery";
    if (!MachineStart(&settings, error, sizeof error)) {
        std::fprintf(stderr, "tessaly-gallery: %s\n", error);
        return 64;
    }

    SetVideoMode(0x13);
    SetGalleryPalette();
    ShowCharacterSet();
    SetVideoMode(0x13);   // clears the screen
    ShowPrimitives();
    ShowFade();
    ShowDissolveRandom();
    ShowDissolveStepping();
    ShowMelt();
    ShowPolygons();
    SetVideoMode(3);
    std::printf("tessaly-gallery: done\n");
    MachineExit(0);
}
