// Whole numbers in the settings and options: the one strict reader of them.
#pragma once
#include <cstdint>
#include <string_view>

// Reads `text` as a decimal number from `lowest` to `highest`: one or more
// digits and nothing else (no sign, no blanks, before or after). Returns true
// with the number in `*value`, or false, leaving `*value` alone, for any
// other text and for a number outside the range, however many digits it has.
bool ParseWholeNumber(std::string_view text, uint64_t lowest, uint64_t highest, uint64_t *value);
