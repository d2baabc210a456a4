// Mode 13h: screen memory, the DAC palette and the timing waits.
#include "gfx/screen.h"

#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/video.h"

// Gives the drawing code two views of one video memory block, so a write through either shows in
// the other, and wraps palette and timing access. Palette transfers select an index, then pass
// three components through a single data port, so their order decides which colour each byte
// becomes.
uint8_t *const screenMemory = VideoMemory();
uint16_t *const screenWords = reinterpret_cast<uint16_t *>(VideoMemory());

void SetVideoMode(int16_t mode)
{
    BiosSetVideoMode(static_cast<uint8_t>(mode & 0xFF));
}

void SetPaletteEntry(int16_t index, const PaletteEntry *entry)
{
    PortOut(portDacPixelMask, 0xFF);
    PortOut(portDacWriteIndex, static_cast<uint8_t>(index & 0xFF));
    PortOut(portDacData, entry->red);
    PortOut(portDacData, entry->green);
    PortOut(portDacData, entry->blue);
}

void GetPaletteEntry(int16_t index, PaletteEntry *entry)
{
    PortOut(portDacPixelMask, 0xFF);
    PortOut(portDacReadIndex, static_cast<uint8_t>(index & 0xFF));
    entry->red = PortIn(portDacData);
    entry->green = PortIn(portDacData);
    entry->blue = PortIn(portDacData);
}

void WaitRetrace(void)
{
    VgaWaitRetrace();
}

void WaitTicks(int16_t ticks)
{
    uint16_t start = BiosTickLow();
    while (true) {
        // The 16-bit subtraction survives a wrap of the tick count: from a start of 65535 to a
        // reading of 1, d is 2.
        int16_t d = static_cast<int16_t>(static_cast<uint16_t>(BiosTickLow() - start));
        int16_t distance = static_cast<int16_t>(d < 0 ? -d : d);
        if (distance >= ticks) return;
        WaitNextTick();
    }
}
