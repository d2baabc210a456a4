// The VGA DAC: 256 entries of three 6-bit components behind ports 3C6h-3C9h.
#include "platform/dac.h"

namespace {
uint8_t dac[768];          // entry 0 red, green, blue, then entry 1, ...
uint8_t pixelMask = 0xFF;
uint8_t writeIndex = 0;
uint8_t readIndex = 0;
// Writes and reads keep separate positions, so reading entries back does not disturb a
// half-written one.
int writeComponent = 0;    // 0 red, 1 green, 2 blue
int readComponent = 0;
}  // namespace

void PortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case portDacPixelMask:
        pixelMask = value;
        break;
    case portDacWriteIndex:
        writeIndex = value;
        // A new index restarts at red; components already stored stay.
        writeComponent = 0;
        break;
    case portDacReadIndex:
        readIndex = value;
        readComponent = 0;
        break;
    case portDacData:
        // Entry 2, green lands on byte 2 * 3 + 1 = 7; a value of 0x7F is stored as 0x3F.
        dac[writeIndex * 3 + writeComponent] = value & 0x3F;
        if (++writeComponent == 3) {
            writeComponent = 0;
            ++writeIndex;   // wraps at 256
        }
        break;
    default:
        break;
    }
}

uint8_t PortIn(uint16_t port)
{
    switch (port) {
    case portDacPixelMask:
        return pixelMask;
    case portDacData: {
        uint8_t value = dac[readIndex * 3 + readComponent];
        if (++readComponent == 3) {
            readComponent = 0;
            // Wraps from 255 to 0, so the highest offset read is 255 * 3 + 2 = 767.
            ++readIndex;
        }
        return value;
    }
    default:
        return 0xFF;
    }
}

const uint8_t *DacBytes(void)
{
    // The live table, not a copy: later port writes show through this pointer.
    return dac;
}
