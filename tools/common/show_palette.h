// The palette of the show's pictures: the circuit board's materials and the
// glyph ramp, shared by the board and the glyph sheet.
#pragma once
#include <cstdint>

// A run of palette entries from dark to light for one material.
struct PaletteRange {
    int first;
    int count;
};

// Entry 0 is black. The board's materials:
constexpr PaletteRange maskRange = {1, 48};       // green solder mask
constexpr PaletteRange traceRange = {49, 48};     // copper traces under the mask
constexpr PaletteRange tinRange = {97, 40};       // tinned pads, pins, vias
constexpr PaletteRange epoxyRange = {137, 32};    // chip bodies
constexpr PaletteRange silkRange = {169, 16};     // white silkscreen print
constexpr PaletteRange goldRange = {185, 24};     // gold edge fingers

// The glyph ramp, reserved for the font: no board pixel uses it. Entry
// glyphRampFirst + r is the fill of glyph row r (bright at the top, gold
// further down); glyphOutline is the dark rim around every glyph.
constexpr int glyphRampFirst = 232;
constexpr int glyphRampCount = 10;
constexpr int glyphOutline = glyphRampFirst + glyphRampCount;

// The separator lines of the glyph sheet (never read by the font loader).
constexpr int sheetGridColour = 250;

// Fills `palette6` with the 768 DAC components (0 to 63) of the palette.
// Every entry differs from every other.
void MakeShowPalette(uint8_t *palette6);

// The entry of `range` for a brightness from 0.0 (darkest) to 1.0.
uint8_t RangeEntry(PaletteRange range, double brightness);
