// Windows' reasons in words: FormatMessage's text of an error code.
#include "platform/windows/system_error.h"

#include <windows.h>

std::string SystemErrorText(unsigned long code)
{
    char text[512];
    // No arguments are passed, so inserts such as %1 must stay unexpanded. Failure returns 0,
    // which leaves `said` empty.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    std::string said(text, n);
    // Strips the ending in whatever order it comes: "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
        said.pop_back();
    return said.empty() ? "error " + std::to_string(code) : said;
}
