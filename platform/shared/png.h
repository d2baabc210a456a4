// PNG files of what the screen shows: screenshots and recorded frames.
#pragma once
#include <cstdint>

// Writes `pixels` (width x height palette indices, row-major) as an 8-bit
// paletted PNG with the 256 entries of `dac` (768 six-bit components) and the
// pixel aspect width:height = aspectX:aspectY recorded (5:6 for mode 13h on a
// 4:3 screen). Returns true, or false when the file cannot be written, with
// errno saying why (ENOSPC for a full disk); a file left part-written is
// removed.
bool WritePalettedPng(const char *path, const uint8_t *pixels, int width, int height, const uint8_t *dac,
                      int aspectX, int aspectY);

// Writes `rgb` (width x height x 3 bytes, row-major) as a 24-bit PNG; fails
// as WritePalettedPng does.
bool WriteRgbPng(const char *path, const uint8_t *rgb, int width, int height);

// Reads a PNG back as 24-bit RGB (for tests and tools). Returns true and
// fills width, height and *rgb (a malloc block the caller frees), or false.
bool ReadPngRgb(const char *path, int *width, int *height, unsigned char **rgb);

// Reads an 8-bit paletted PNG back as it was written: width x height palette
// indices (a malloc block the caller frees) and the palette as 768 six-bit DAC
// components (each 8-bit entry's top 6 bits; missing entries read 0). For
// tests and tools. Returns false for any other kind of PNG.
bool ReadPalettedPng(const char *path, int *width, int *height, unsigned char **pixels, uint8_t *dac);
