// The warp as a straightforward loop over every pixel.
#include "fx/warp_baseline.h"

#include "fx/warp.h"

// Adds the row's shift to each pixel's flat index, so a shifted row runs into its neighbour and
// only the picture's ends clamp. It advances the warpPhase that WarpPicture uses, so comparisons
// need equal starting phases.
int16_t WarpPictureBaseline(int16_t count, uint8_t *destination, const uint8_t *source)
{
    warpPhase = static_cast<int16_t>(warpPhase + 10);
    if (warpPhase > 360) warpPhase = 0;
    for (int16_t n = 0; n < count; ++n) {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                int at = y * 320 + x + warpTable[y + warpPhase];
                if (at < 0) at = 0;
                if (at > 63999) at = 63999;
                destination[y * 320 + x] = source[at];
            }
        }
    }
    return warpPhase;
}
