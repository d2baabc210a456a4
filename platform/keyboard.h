// The keyboard: the BIOS queue of typed characters, as DOS's kbhit and getch
// see it.
#pragma once

// 1 when a character is waiting; never consumes it.
int KeyWaiting(void);

// Takes one character without echo (0 to 255; an extended key is 0, then its
// scan code). With the queue empty: in mode 3, a key from the console (see
// console.h); in mode 13h with a window, waits for a key in the window.
// Returns -1 when no key can ever come (end of input).
int KeyRead(void);

// Adds a character to the queue (the window and the key script use this).
void KeyPush(unsigned char c);
