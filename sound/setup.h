// Choosing the sound device: from BLASTER or from the manual menu.
#pragma once
#include <cstdint>

struct SoundSettings {
    int16_t cardNumber;   // 0 no sound, 1 to 6 a row of the driver table
    int16_t basePort;
    int16_t irqLine;
    int16_t dmaChannel;
};

// All zero at start; sound is on when cardNumber is not 0.
extern SoundSettings soundSettings;

// Fills soundSettings from the BLASTER variable. Never fails.
void DetectSoundFromEnvironment(void);

// Fills soundSettings from answers typed on the console; an invalid answer
// prints its message and ends the program with exit code 1.
void ManualSoundSetup(void);

// Reads the decimal number after the first `letter` in `value` (already upper
// case): blanks and tabs skipped, an optional sign, digits in 16 bits; no
// letter or no digits gives 0.
int16_t BlasterField(const char *value, char letter);
