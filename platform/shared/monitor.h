// The VGA's picture as the monitor shows it: screen memory through the DAC.
#pragma once
#include <cstdint>

// Turns the 64,000 palette indices of `screen` into 64,000 host pixels
// 0xFFRRGGBB through the 768 six-bit components of `dac` (each widened by
// DacComponentTo8). The window and the flip benchmark both use this.
void ScreenToPixels(const uint8_t *screen, const uint8_t *dac, uint32_t *pixels);
