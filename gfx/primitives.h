// Plain pixel and line primitives on screen memory, the wipes' building blocks.
#pragma once
#include <cstdint>

// Screen pixel (x, y) = low byte of `colour`. A pixel off the 320 x 200
// screen is skipped.
void PutScreenPixel(int16_t x, int16_t y, int16_t colour);

// The colour of screen pixel (x, y); 0 for a pixel off the screen.
uint8_t GetScreenPixel(int16_t x, int16_t y);

// Fills pixels x1 to x2 of screen row y with the low byte of `colour`
// (x1 <= x2; reversed ends draw nothing). Pixels off the screen are skipped.
void DrawHLine(int16_t x1, int16_t x2, int16_t y, int16_t colour);

// Fills rows y1 to y2 of screen column x with the low byte of `colour`
// (y1 <= y2; reversed ends draw nothing). Pixels off the screen are skipped.
void DrawVLine(int16_t y1, int16_t y2, int16_t x, int16_t colour);

// The pixels of DrawHLine, written through the 16-bit word view of screen
// memory: whole words inside, the two end words changed only from x1 to x2.
void DrawHLineWords(int16_t x1, int16_t x2, int16_t y, int16_t colour);
