// The VGA DAC: 256 entries of three 6-bit components behind ports 3C6h-3C9h.
#include "platform/dac.h"

#include <cstring>

#include "platform/dac_internal.h"
#include "platform/timeline_internal.h"

namespace {
uint8_t dac[dacBytes];     // entry 0 red, green, blue, then entry 1, ...
uint8_t pixelMask = 0xFF;
uint8_t writeIndex = 0;
uint8_t readIndex = 0;
int writeComponent = 0;    // 0 red, 1 green, 2 blue
int readComponent = 0;
// The entries written since the write index was last set to 0: all 256 of
// them are a whole palette loaded (a fade that leaves one alone is not).
bool written[256];
int writtenCount = 0;   // -1: a whole palette seen, until the index is set to 0 again
}  // namespace

void PortOut(uint16_t port, uint8_t value)
{
    switch (port) {
    case portDacPixelMask:
        pixelMask = value;
        break;
    case portDacWriteIndex:
        writeIndex = value;
        writeComponent = 0;
        if (value == 0) {
            std::memset(written, 0, sizeof written);
            writtenCount = 0;
        }
        break;
    case portDacReadIndex:
        readIndex = value;
        readComponent = 0;
        break;
    case portDacData:
        dac[writeIndex * 3 + writeComponent] = value & 0x3F;
        if (++writeComponent == 3) {
            writeComponent = 0;
            if (writtenCount >= 0 && !written[writeIndex]) {
                written[writeIndex] = true;
                if (++writtenCount == 256) {
                    writtenCount = -1;
                    TimelinePaletteLoad();
                }
            }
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

void DacPowerOn(void)
{
    std::memset(dac, 0, sizeof dac);
    pixelMask = 0xFF;
    writeIndex = 0;
    readIndex = 0;
    writeComponent = 0;
    readComponent = 0;
    std::memset(written, 0, sizeof written);
    writtenCount = 0;
}
