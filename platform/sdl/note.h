// A short note over the picture (the look's name, a saved screenshot): the
// BIOS font's 8 x 8 glyphs on a dark box in the frame's top left corner,
// scaled with the frame like everything in it, so it fits any window.
#pragma once
#include <cstdint>

constexpr int noteChars = 38;   // at most this many characters a line
constexpr int noteLines = 19;   // at most this many lines (the frame's height)

// Draws `text` (ASCII) over the 320 x 200 host pixels `pixels`, wrapped onto
// as many lines as it needs: at the last space that fits, or within a word
// longer than a line. What does not fit in noteLines lines is left out.
void DrawNote(uint32_t *pixels, const char *text);

// The pieces of a note, for the window's other words over the picture (the
// timeline's overlay), in the same 320 x 200 host pixels; the caller keeps
// everything inside the frame (not checked).
// Darkens the w x h box at (x, y) to a quarter of the picture under it.
void ShadeBox(uint32_t *pixels, int x, int y, int w, int h);
// Draws `length` characters of `text` (ASCII; '?' for any other byte) in
// white, the first glyph's top left pixel at (x, y).
void DrawText(uint32_t *pixels, int x, int y, const char *text, int length);
