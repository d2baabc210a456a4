// The fire filter written straight from its steps, one pixel at a time: the
// yardstick that tests and benchmarks hold the fast filter against.
#include "fx/fire_baseline.h"

void FireFilterBaseline(uint8_t *target, int16_t firstRow, int16_t endRow, int16_t decay)
{
    uint8_t *d = target;
    for (int r = firstRow; r < endRow; ++r) {
        int i = r * 320;
        for (int n = 0; n < 320; ++n) {
            ++i;
            int above = i >= 320 ? d[i - 320] : 0;
            int s = above + d[i - 1] + d[i + 1] + d[i + 320];
            int v = s / 4;
            if (v > 1) v -= decay;
            target[i] = static_cast<uint8_t>(v & 0xFF);
        }
    }
}
