// A short note over the picture (the look's name, a saved screenshot): the
// BIOS font's 8 x 8 glyphs on a dark box in the frame's top left corner,
// scaled with the frame like everything in it.
#pragma once
#include <cstdint>

constexpr int noteChars = 38;   // at most this many characters are drawn

// Draws `text` (ASCII) over the 320 x 200 host pixels `pixels`.
void DrawNote(uint32_t *pixels, const char *text);
