// The stand-in's own side of far memory.
#pragma once

// At a power-off: every block still held is released, and the requests are
// counted from 1 again.
void MemoryPowerOff(void);
