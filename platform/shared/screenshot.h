// The window's screenshot key (F12): a frame saved as a PNG file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/shared/window_settings.h"

// Saves a frame (64,000 bytes of screen memory and its 768 DAC bytes) as an
// 8-bit paletted PNG named tessaly-NNNN.png under the first free number from
// 0001 in `dir` (the current directory when null), never over an existing
// file. shotShaped: 1600 x 1200, each frame pixel 5 x 6 (the shape a 4:3
// monitor gives it), square pixels; shotRaw: the 320 x 200 frame with its
// 5:6 pixel shape recorded. Returns true with "saved NAME" in `message`
// (`size` bytes), or false with a one-line reason there that names the
// folder and `dirSetting`, the setting `dir` came from (null: none), as in
// "cannot save NAME in DIR (SETTING): REASON"; a file that could not be
// written whole is removed.
bool SaveScreenshot(const uint8_t *screen, const uint8_t *dac, ShotKind kind, const char *dir, const char *dirSetting,
                    char *message, size_t size);
