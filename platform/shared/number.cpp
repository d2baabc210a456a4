// Whole numbers in the settings and options.
#include "platform/shared/number.h"

bool ParseWholeNumber(std::string_view text, uint64_t lowest, uint64_t highest, uint64_t *value)
{
    if (text.empty()) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Past `highest` is out of range whatever digits follow; checked
        // before the step, so the number never wraps.
        if (digit > highest || n > (highest - digit) / 10) return false;
        n = n * 10 + digit;
    }
    if (n < lowest) return false;
    *value = n;
    return true;
}
