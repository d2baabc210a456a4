// The credits scroller: the closing scene.
#pragma once

// Writes the 18 credit lines over "green_ic.dat", five to a screen, one every
// 55 frames; then ripples the clean picture with a growing warp while the
// palette and the music volume fade in 14 steps. A waiting key (never read)
// ends the first phase at once and the second after its current frame.
void RunCredits(void);
