// Start-up: the sound, the two buffers and the first black frame.
#pragma once
#include <cstdint>

// autodetect 1: sound from BLASTER; anything else: the manual menu. Ends the
// program itself when a buffer cannot be created.
void StartUp(uint8_t autodetect);
