// The stand-in's own side of the console.
#pragma once

// At a power-on after the first: nothing given back to the input.
void ConsolePowerOn(void);
