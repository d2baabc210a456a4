// The glyph font: a bitmap font cut from a PCX sheet, drawn as sprites.
#pragma once
#include <cstdint>

#include "gfx/sprite.h"

// Glyphs in the font: codes 32 to 125.
constexpr int glyphCount = 94;

// One Sprite per glyph, empty until Initialize_pcxText fills them; ShutDown
// releases all of them.
extern Sprite glyphSprites[glyphCount];

// Glyph of each code from 32 on: entry k is glyph k for code k + 32.
extern const int8_t charToGlyph[glyphCount];

// 1 once Initialize_pcxText has filled glyphSprites.
extern uint8_t textReady;

// Cuts the sheet `fileName` (cells of w x h pixels, `columns` to a row, `rows`
// rows, read in row order; the loader stops after the 94th cell) into the
// glyph sprites and sets the sprite size to w x h. The sheet's palette goes
// into the DAC. A missing sheet or no memory for it: text mode, the message,
// a key, ShutDown.
void Initialize_pcxText(const char *fileName, int16_t w, int16_t h, int16_t columns, int16_t rows);

// Draws `text` (codes 32 to 125, at most 127 characters) into the
// DoubleBuffer with its first glyph's top-left corner at (left, top), one
// glyph width plus one pixel per character; with the low byte of `centre`
// non-zero it is centred across the screen instead. Before the font is
// loaded it shows its message in text mode, waits for a key and returns to
// mode 13h without drawing.
void DrawPcxText(int16_t left, int16_t top, int16_t centre, const char *text);
