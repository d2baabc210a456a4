// The C run-time's rand, replaceable by tests.
#include "platform/runtime.h"

#include <cstdlib>

namespace {
int (*randSource)(void) = nullptr;
}

int RunTimeRand(void)
{
    return randSource ? randSource() : std::rand();
}

void SetRandSourceForTesting(int (*source)(void))
{
    randSource = source;
}
