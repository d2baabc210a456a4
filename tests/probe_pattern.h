// The known picture the platform probe shows: test data shared by the probe
// and the tests that look at what it shows.
#pragma once
#include <cstdint>

// Palette index of pixel (x, y): neighbours across, down and mirrored all
// differ, so a shifted, flipped or mis-scaled picture shows.
inline uint8_t ProbePixel(int x, int y)
{
    return static_cast<uint8_t>((x * 5 + y * 3) & 0xFF);
}

// DAC entry `index` (0 to 255) of palette `phase` (0 or 1), six bits a
// component. Within a phase no two entries are alike, and nearly every entry
// changes from phase 0 to phase 1.
inline void ProbeColour(int phase, int index, uint8_t rgb[3])
{
    uint8_t low = static_cast<uint8_t>(index & 63);
    uint8_t high = static_cast<uint8_t>(index >> 2);
    if (phase == 0) {
        rgb[0] = low;
        rgb[1] = high;
        rgb[2] = static_cast<uint8_t>(63 - low);
    } else {
        rgb[0] = high;
        rgb[1] = static_cast<uint8_t>(63 - low);
        rgb[2] = low;
    }
}
