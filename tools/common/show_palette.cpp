// The palette of the show's pictures: the circuit board's materials and the
// glyph ramp, shared by the board and the glyph sheet.
#include "tools/common/show_palette.h"

namespace {
struct Colour {
    double red, green, blue;
};

// Fills `range` in even steps from `dark` to `light`.
void FillRange(uint8_t *palette6, PaletteRange range, Colour dark, Colour light)
{
    for (int i = 0; i < range.count; ++i) {
        double t = range.count > 1 ? static_cast<double>(i) / (range.count - 1) : 0.0;
        uint8_t *entry = palette6 + 3 * (range.first + i);
        entry[0] = static_cast<uint8_t>(dark.red + (light.red - dark.red) * t + 0.5);
        entry[1] = static_cast<uint8_t>(dark.green + (light.green - dark.green) * t + 0.5);
        entry[2] = static_cast<uint8_t>(dark.blue + (light.blue - dark.blue) * t + 0.5);
    }
}
}  // namespace

uint8_t RangeEntry(PaletteRange range, double brightness)
{
    if (brightness < 0.0) brightness = 0.0;
    if (brightness > 1.0) brightness = 1.0;
    int i = static_cast<int>(brightness * (range.count - 1) + 0.5);
    return static_cast<uint8_t>(range.first + i);
}

void MakeShowPalette(uint8_t *palette6)
{
    for (int i = 0; i < 768; ++i) palette6[i] = 0;
    FillRange(palette6, maskRange, {0, 5, 3}, {20, 52, 28});
    FillRange(palette6, traceRange, {3, 10, 2}, {36, 60, 26});
    FillRange(palette6, tinRange, {6, 7, 8}, {63, 63, 61});
    FillRange(palette6, epoxyRange, {1, 1, 2}, {30, 31, 35});
    FillRange(palette6, silkRange, {26, 30, 26}, {62, 63, 58});
    FillRange(palette6, goldRange, {13, 7, 0}, {63, 58, 30});

    // The glyph ramp: pale yellow at the top of a glyph, deep gold below.
    static const uint8_t ramp[glyphRampCount][3] = {
        {63, 63, 56}, {63, 62, 46}, {63, 60, 36}, {63, 58, 27}, {63, 55, 19},
        {63, 52, 12}, {63, 49, 7},  {63, 45, 3},  {63, 41, 0},  {62, 37, 0},
    };
    for (int r = 0; r < glyphRampCount; ++r) {
        for (int c = 0; c < 3; ++c) palette6[3 * (glyphRampFirst + r) + c] = ramp[r][c];
    }
    uint8_t *outline = palette6 + 3 * glyphOutline;
    outline[0] = 1;
    outline[1] = 3;
    outline[2] = 1;

    // The entries no picture uses: a dim blue-grey run, each one distinct.
    for (int i = 0; i < 256; ++i) {
        bool used = (i == 0) || (i >= maskRange.first && i < goldRange.first + goldRange.count) ||
                    (i >= glyphRampFirst && i <= glyphOutline);
        if (used) continue;
        uint8_t *entry = palette6 + 3 * i;
        entry[0] = static_cast<uint8_t>(8 + (i % 16));
        entry[1] = static_cast<uint8_t>(8 + (i % 16));
        entry[2] = static_cast<uint8_t>(12 + i / 16);
    }
}
