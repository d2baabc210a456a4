// The program in a page has no file of its own, so no folder of its own; its
// name is the one the C library was given.
#include <cerrno>

#include "platform/backend.h"

const char *ProgramFolder(void)
{
    return "";
}

const char *ProgramName(void)
{
    return program_invocation_short_name;
}
