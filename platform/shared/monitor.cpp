// The VGA's picture as the monitor shows it: screen memory through the DAC.
#include "platform/shared/monitor.h"

#include "platform/dac.h"
#include "platform/video.h"

void ScreenToPixels(const uint8_t *screen, const uint8_t *dac, uint32_t *pixels)
{
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t r = DacComponentTo8(dac[i * 3]);
        uint32_t g = DacComponentTo8(dac[i * 3 + 1]);
        uint32_t b = DacComponentTo8(dac[i * 3 + 2]);
        colours[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    for (int i = 0; i < screenBytes; ++i) pixels[i] = colours[screen[i]];
}
