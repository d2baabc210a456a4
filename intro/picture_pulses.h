// The picture pulses: the board flashes up and fades, eight times.
#pragma once

// Eight passes, each after a key test that ends the step when a key waits:
// load "green_ic.dat" into the DoubleBuffer with its full palette, fade down
// p + 2 steps (pass p from 0), then show it at the next retrace.
void PicturePulseScene(void);
