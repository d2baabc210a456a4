// The stand-in's own side of the keyboard.
#pragma once

// Adds a character to the queue as the show's history gives it (a replay, a
// key script): not typed now, so not kept again.
void KeyboardQueue(unsigned char c);

// At a power-on after the first: the queue empty.
void KeyboardPowerOn(void);
