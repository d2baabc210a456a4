// Windows' reasons in words.
#pragma once
#include <string>

// What Windows says of its error `code` (GetLastError's), on one line
// without the full stop at its end; "error N" when it says nothing.
std::string SystemErrorText(unsigned long code);
