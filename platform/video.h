// The VGA in mode 13h: screen memory, the BIOS mode switch and the retrace.
#pragma once
#include <cstdint>

constexpr int screenWidth = 320;
constexpr int screenHeight = 200;
constexpr int screenBytes = screenWidth * screenHeight;   // 64,000

// Screen memory at A000h:0000h: 64,000 bytes, pixel (x, y) at y * 320 + x.
// The pointer never changes. Starts all 0.
uint8_t *VideoMemory(void);

// BIOS int 10h, function 00h. Mode 13h opens the window (or the headless
// screen) and clears screen memory to 0; mode 3 closes it and leaves screen
// memory alone. Writes "mode HH" to the trace.
void BiosSetVideoMode(uint8_t mode);

// The mode set last (3 at start).
uint8_t BiosVideoMode(void);

// Called by the flip right after its copy into screen memory is complete:
// writes the "flip" trace line, lets the key script add its keys, and holds
// the frame until the next retrace under period pace.
void VideoFlipDone(void);

// Returns at the start of the next vertical retrace (70.086 Hz); never in the
// middle of one. Writes the "retrace" trace line.
void VgaWaitRetrace(void);
