// The PC BIOS ROM's 8 x 8 character table, codes 0 to 127: the stand-in
// PC's ROM, read by the graphics library's BIOS text and by the window's notes.
#pragma once
#include <cstdint>

// Code c's glyph: 8 bytes, one per row from the top; bit 7 (80h) is the
// leftmost pixel, bit 0 the rightmost. Codes 128 to 255 have no entry.
extern const uint8_t biosFont[128][8];
