// Straight lines of one colour: an integer error-term stepper.
#pragma once
#include <cstdint>

// Draws from (x1, y1) towards (x2, y2) into the DoubleBuffer in the low byte
// of `colour`. x-major lines (dx > dy) step rows late and end one row short;
// y-major lines end exactly at (x2, y2). A pixel outside 320 x 200 is skipped.
void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);

// The same pixels, written into screen memory.
void DrawLineToScreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour);
