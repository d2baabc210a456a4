// The picture warp (a sine ripple of the rows) and the palette fade-down.
#include "fx/warp.h"

#include <cmath>
#include <cstring>

#include "gfx/screen.h"

int16_t warpTable[warpTableSize];
int16_t warpPhase = 0;

namespace {
constexpr int pictureBytes = 64000;

// One row the slow way: every source index clamped on its own.
void WarpRowClamped(uint8_t *destination, const uint8_t *source, int rowStart, int shift)
{
    for (int x = 0; x < 320; ++x) {
        int at = rowStart + x + shift;
        if (at < 0) at = 0;
        if (at > pictureBytes - 1) at = pictureBytes - 1;
        destination[rowStart + x] = source[at];
    }
}

bool Overlap(const uint8_t *a, const uint8_t *b)
{
    return a < b + pictureBytes && b < a + pictureBytes;
}
}  // namespace

void BuildWarpTable(int16_t amplitude, int16_t frequency)
{
    for (int i = 0; i < warpTableSize; ++i) {
        int16_t p = static_cast<int16_t>(i * frequency);
        double angle = p * 3.14159 / 180;
        warpTable[i] = static_cast<int16_t>(amplitude * std::sin(angle));
    }
}

int16_t WarpPicture(int16_t count, uint8_t *destination, const uint8_t *source)
{
    warpPhase = static_cast<int16_t>(warpPhase + 10);
    if (warpPhase > 360) warpPhase = 0;
    // Warping a picture onto itself reads bytes already written, pixel by
    // pixel in ascending order; only that case needs the slow path.
    bool inPlace = Overlap(destination, source);
    for (int16_t n = 0; n < count; ++n) {
        for (int y = 0; y < 200; ++y) {
            int rowStart = y * 320;
            int shift = warpTable[y + warpPhase];
            int from = rowStart + shift;
            // Within a row the shift is constant, so a row whose source run
            // lies inside the picture is one block copy.
            if (!inPlace && from >= 0 && from + 320 <= pictureBytes)
                std::memcpy(destination + rowStart, source + from, 320);
            else
                WarpRowClamped(destination, source, rowStart, shift);
        }
    }
    return warpPhase;
}

void FadePaletteDown(int16_t steps)
{
    PaletteEntry black = {0, 0, 0};
    SetPaletteEntry(0, &black);
    for (int16_t n = 0; n < steps; ++n) {
        for (int16_t j = 1; j < 255; ++j) {
            PaletteEntry entry;
            GetPaletteEntry(j, &entry);
            entry.red = static_cast<uint8_t>(entry.red > 5 ? entry.red - 3 : 0);
            entry.green = static_cast<uint8_t>(entry.green > 5 ? entry.green - 3 : 0);
            entry.blue = static_cast<uint8_t>(entry.blue > 5 ? entry.blue - 3 : 0);
            SetPaletteEntry(j, &entry);
        }
        WaitRetrace();
        WaitRetrace();
        WaitRetrace();
    }
}
