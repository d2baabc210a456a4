// The picture warp (a sine ripple of the rows) and the palette fade-down.
#pragma once
#include <cstdint>

// Entries of the warp table; WarpPicture reads 0 to 559.
constexpr int warpTableSize = 680;

// Sideways shift of each row, in pixels; all 0 at start.
extern int16_t warpTable[warpTableSize];

// The table row that row 0 uses: 10, 20, ..., 360, then 0; 0 at start.
extern int16_t warpPhase;

// Refills the table: entry i = amplitude x sin(p degrees) truncated, p the
// 16-bit product i x frequency, degrees turned into radians with 3.14159.
void BuildWarpTable(int16_t amplitude, int16_t frequency);

// Advances warpPhase by 10 (past 360 it becomes 0), then `count` times copies
// the 320 x 200 `source` into `destination` with row y shifted by
// warpTable[y + warpPhase]: destination[i] = source[i + shift], the source
// index clamped into 0 to 63,999. Returns the new warpPhase.
int16_t WarpPicture(int16_t count, uint8_t *destination, const uint8_t *source);

// Sets DAC entry 0 black, then `steps` times darkens entries 1 to 254 by 3
// per component (5 or less becomes 0) and waits three retraces. Entry 255
// stays.
void FadePaletteDown(int16_t steps);
