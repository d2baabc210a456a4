// Writing PCX files: 320 x 200, 256 colours, run-length encoded (version 5).
#pragma once
#include <cstdint>
#include <vector>

// The whole file for a 320 x 200 picture: the 128-byte header (version 5,
// RLE, 8 bits, one plane, 320 bytes per line), the pixels run-length encoded
// row by row (runs never cross a row), 0Ch, then the 768-byte palette.
// `pixels` holds 64,000 bytes; `palette6` 768 DAC components (0 to 63), which
// are written as 8-bit values that a right shift by 2 turns back.
std::vector<uint8_t> EncodePcx(const uint8_t *pixels, const uint8_t *palette6);

// EncodePcx written to `path`. 1 on success, 0 (with a message on stderr)
// when the file cannot be written.
int WritePcx(const char *path, const uint8_t *pixels, const uint8_t *palette6);
