// The keys typed into the window, as the PC's keyboard gives them: SDL's key
// events turned into the characters and scan codes of the BIOS queue.
#pragma once
#include <SDL.h>

// Queues the ASCII characters of a text input event; any other byte (a piece
// of a character beyond ASCII) is dropped.
void TypeText(const char *text);

// Queues a key that gives no text: Enter, Esc, Backspace and Tab as their
// control characters, Ctrl+letter (without Alt) as 1 to 26, an extended key
// as 0 then its scan code; any other key gives nothing. `mod` is SDL's
// modifier state at the key.
void TypeKey(SDL_Keycode key, Uint16 mod);
