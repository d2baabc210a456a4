// The fire filter written straight from its steps, one pixel at a time: the
// yardstick the fast one is measured and checked against.
#pragma once
#include <cstdint>

// The same pass as FireFilter, by the plain loop.
void FireFilterBaseline(uint8_t *target, int16_t firstRow, int16_t endRow, int16_t decay);
