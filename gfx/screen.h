// Mode 13h: screen memory, the DAC palette and the timing waits.
#pragma once
#include <cstdint>

// One DAC colour, each component 0 to 63.
struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Screen memory at A000h:0000h, byte view and 16-bit word view.
extern uint8_t *const screenMemory;
extern uint16_t *const screenWords;

// BIOS mode switch; the low 8 bits of `mode` are the mode number.
void SetVideoMode(int16_t mode);

// Writes DAC entry `index` (low 8 bits): mask FFh, write index, red, green,
// blue. Components 0 to 63 (not checked; the DAC keeps 6 bits).
void SetPaletteEntry(int16_t index, const PaletteEntry *entry);

// Reads DAC entry `index` (low 8 bits) into `entry`.
void GetPaletteEntry(int16_t index, PaletteEntry *entry);

// Returns at the start of the next vertical retrace.
void WaitRetrace(void);

// Waits until the low word of the BIOS tick count has moved `ticks` away from
// where it was (16-bit wrap, absolute value); 0 or less returns at once.
void WaitTicks(int16_t ticks);
