// The PCX picture loader: 320 x 200 pictures with 256 colours.
#pragma once
#include <cstdint>

#include "gfx/pcx_picture.h"

// Decodes the file `fileName` into `picture`: the first 128 bytes into its
// header, positions 0 to 64,000 of run-length pixels into its ScreenBuffer
// (which the caller gave it, 64,001 bytes), the last 768 bytes of the file,
// shifted right by 2, into its palette; with `setPalette` non-zero the DAC
// takes all 256 entries. No header field is examined. Bytes past the end of
// the file read as FFh; nothing is read or written outside the file and the
// block. A file that cannot be opened leaves the picture and the DAC as they
// were (the callers test its presence first).
void LoadPcx(const char *fileName, PcxPicture *picture, int16_t setPalette);

// Loads the picture `fileName` with its palette into the DAC and copies its
// 64,000 pixels to `destination`. A missing file: text mode, the message, a
// key, the music stopped, exit 1. No memory for the picture: the music
// stopped, exit 2 with no message.
void LoadPictureInto(const char *fileName, uint8_t *destination);
