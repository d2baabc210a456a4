// Far memory blocks: the program's big allocations, countable so that every
// "no memory" path can be run.
#pragma once
#include <cstddef>

// A new block of `bytes` bytes (not cleared), or null. The Nth request of the
// run fails when TESSALY_FAIL_ALLOC is N.
void *FarAlloc(size_t bytes);

// Releases a block from FarAlloc; null does nothing.
void FarFree(void *block);

// Requests made so far in this run.
long FarRequestCount(void);
