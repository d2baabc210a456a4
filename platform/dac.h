// The VGA DAC's I/O ports 3C6h to 3C9h.
#pragma once
#include <cstdint>

constexpr uint16_t portDacPixelMask = 0x3C6;
constexpr uint16_t portDacReadIndex = 0x3C7;
constexpr uint16_t portDacWriteIndex = 0x3C8;
constexpr uint16_t portDacData = 0x3C9;

// The DAC's 256 entries of three components each.
constexpr int dacBytes = 768;

// Writes one byte to an I/O port. Only the DAC ports do anything: 3C8h sets
// the write index, 3C7h the read index, 3C9h stores the low 6 bits of a
// component (after the third, the write index advances), 3C6h stores the mask.
void PortOut(uint16_t port, uint8_t value);

// Reads one byte from an I/O port: 3C9h gives the next component at the read
// index (after the third, the read index advances), 3C6h the mask; other
// ports read FFh.
uint8_t PortIn(uint16_t port);

// The dacBytes DAC bytes, entry 0 red, green, blue first, each 0 to 63.
const uint8_t *DacBytes(void);

// A 6-bit DAC component as the 8 bits a host picture shows: the 6 bits on top,
// their top 2 repeated below, so 0 stays 0 and 63 becomes 255.
inline uint8_t DacComponentTo8(uint8_t value)
{
    return static_cast<uint8_t>((value << 2) | (value >> 4));
}
