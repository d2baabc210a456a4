// The program in a page: no signals reach it, and its standard streams are
// the page's own.
#include <cstdlib>

#include "platform/backend.h"

void ProcessStart(void) {}

void ProcessIgnoreBrokenPipes(void) {}

void ProcessEndBySignal(int signal)
{
    std::_Exit(128 + signal);
}
