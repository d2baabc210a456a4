// The one orderly end of the program.
#pragma once

// Releases what the program holds, stops the music, returns to text mode,
// prints the exit credits, pauses 20 ticks and exits with code 1.
[[noreturn]] void ShutDown(void);
