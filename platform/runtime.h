// The C run-time's rand, as the program relies on it.
#pragma once

// The run-time's rand (0 to 32,767), never seeded by the program.
int RunTimeRand(void);

// Tests only: replaces rand's source (null restores the generator).
void SetRandSourceForTesting(int (*source)(void));
