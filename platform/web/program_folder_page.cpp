// The program in a page has no file of its own, so no folder of its own.
#include "platform/backend.h"

const char *ProgramFolder(void)
{
    return "";
}
