// Starting and stopping the music, and the engine's messages.
#pragma once

// Loads the card's driver and `moduleFileName` and starts the music, or
// prints why not. A missing module file ends the program through ShutDown.
void StartSound(const char *moduleFileName);

// Stops the music and releases everything the engine holds.
void StopSound(void);

// 1 once StopSound has run.
int SoundStopped(void);

// 1 when sound is on (cardNumber not 0).
int SoundIsOn(void);
