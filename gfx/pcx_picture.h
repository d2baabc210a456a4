// The record a PCX load fills.
#pragma once
#include <cstdint>

#include "gfx/screen.h"

struct PcxPicture {
    uint8_t header[128];        // the file's first 128 bytes, as read
    PaletteEntry palette[256];  // the file's palette, shifted right by 2
    uint8_t *screenBuffer;      // 64,000 pixels and one byte more
};
