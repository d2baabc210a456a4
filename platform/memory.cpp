// Far memory blocks on the host's heap, with the failure setting for tests.
#include "platform/memory.h"

#include <cstdlib>

#include "platform/machine.h"

namespace {
long requests = 0;
}

void *FarAlloc(size_t bytes)
{
    ++requests;
    if (Machine()->failAlloc != 0 && requests == Machine()->failAlloc) return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FarFree(void *block)
{
    std::free(block);
}

long FarRequestCount(void)
{
    return requests;
}
