// The warp as a straightforward loop over every pixel, the yardstick the
// fast WarpPicture is measured against and must match byte for byte.
#pragma once
#include <cstdint>

// WarpPicture's steps as they read: the phase moved on, then every pixel
// taken on its own, its source index clamped into 0 to 63,999.
int16_t WarpPictureBaseline(int16_t count, uint8_t *destination, const uint8_t *source);
