// The window's screenshot key (F12): a frame saved as a PNG file.
#pragma once
#include <cstdint>

// Saves a frame (64,000 bytes of screen memory and its 768 DAC bytes) as an
// 8-bit paletted PNG with mode 13h's 5:6 pixel aspect, named tessaly-NNNN.png
// in the current directory under the first free number from 0001, never over
// an existing file. Says on stderr what came of it.
void SaveScreenshot(const uint8_t *screen, const uint8_t *dac);
