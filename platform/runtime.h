// The C run-time's pieces the program relies on: rand and the exit.
#pragma once

// The run-time's rand (0 to 32,767), never seeded by the program.
int RunTimeRand(void);

// Tests only: replaces rand's source (null restores the generator).
void SetRandSourceForTesting(int (*source)(void));
