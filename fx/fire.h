// The fire: the in-place blur that makes drawn lines burn, and the palette
// ramps that turn its heat into colour.
#pragma once
#include <cstdint>

// One pass of the fire over rows firstRow up to but not including endRow of
// `target`, a block laid out like the DoubleBuffer (every caller passes the
// DoubleBuffer itself), in place: the neighbours are read from `target`.
// Each of the indices r * 320 + 1 to r * 320 + 320 of a row r, in increasing
// order, becomes the average of its flat-layout neighbours above, left,
// right and below (the first two already replaced), less `decay` when the
// average is above 1, modulo 256. Neighbours above row 0 read 0. The pass
// reads up to index endRow * 320 + 320, so callers keep 0 <= firstRow and
// endRow <= 199 for a block of 200 rows and a spare row; not checked.
void FireFilter(uint8_t *target, int16_t firstRow, int16_t endRow, int16_t decay);

// Writes DAC entry `index` with red, green and blue (low 8 bits of each) by
// the write index and data ports; the pixel mask is left alone.
void SetColour(int16_t index, int16_t red, int16_t green, int16_t blue);

// DAC entries 0 to 255: black to red, red to yellow, yellow, yellow back to
// red; entry 255 is pure red.
void SetFirePalette(void);

// DAC entries 0 to 254 in blue (0, 0, min(j / 4 + 1, 63)), entry 255 black.
void SetBluePalette(void);

// DAC entries 0 to 254 in yellow (k, k, 0) with the same k, entry 255 (63, 63, 0).
void SetYellowPalette(void);
