// Text in the PC's 8 x 8 BIOS character set, on the screen or in the DoubleBuffer.
#pragma once
#include <cstdint>

// Draws character `code` with its top left at (x, y) in screen memory: set
// bits in the low byte of `colour`; clear bits in 0 when `transparent` is 0,
// left alone otherwise. The code is signed: 128 to 255 draw nothing. Pixels
// off the 320 x 200 screen are skipped.
void DrawBiosChar(int16_t x, int16_t y, int8_t code, int16_t colour, int16_t transparent);

// Draws the zero-terminated `text` from (x, y), character i at x + 8 i, on one
// line (no breaks, no wrapping).
void DrawBiosText(int16_t x, int16_t y, int16_t colour, const char *text, int16_t transparent);

// The same two, drawn into the DoubleBuffer's visible rows instead.
void DrawBiosCharInBuffer(int16_t x, int16_t y, int8_t code, int16_t colour, int16_t transparent);
void DrawBiosTextInBuffer(int16_t x, int16_t y, int16_t colour, const char *text, int16_t transparent);
