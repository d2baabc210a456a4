// The contact sheet: one PNG with a grid of small frames, one per second of
// the show, each labelled with its time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One second's frame: the screen and the DAC at that moment.
struct SheetFrame {
    uint64_t second;
    std::vector<uint8_t> screen;   // 64,000 palette indices
    std::vector<uint8_t> dac;      // 768 six-bit components
};

// The grid: thumbnails of thumbWidth x thumbHeight (4:3), `columns` across.
struct SheetLayout {
    int columns = 6;
    int thumbWidth = 160;
    int thumbHeight = 120;
    int margin = 8;        // around the grid and between cells
    int labelHeight = 14;  // the strip under each thumbnail
};

// The sheet's size for `count` frames.
void SheetSize(const SheetLayout &layout, int count, int *width, int *height);

// Writes the sheet of `frames` to `path` as an RGB PNG; `font` is the PC's
// 8 x 8 character table (128 characters, bit 7 the leftmost pixel) for the
// labels, or null for none. Returns true, or false with the reason in `error`.
bool WriteContactSheet(const std::string &path, const std::vector<SheetFrame> &frames, const SheetLayout &layout,
                       const uint8_t (*font)[8], std::string *error);
