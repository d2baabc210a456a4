// The C run-time's rand, replaceable by tests.
//
// The program never seeds rand, so what it draws is the unseeded sequence of
// the run-time it runs on. The DOS C run-times of its day shared one 15-bit
// linear congruential generator; C libraries of today differ (the GNU
// library's rand is not the browser build's, and neither stays within
// 0 to 32,767). So rand is the project's own here, that generator, and gives
// the same numbers on every host.
#include "platform/runtime.h"
#include "platform/runtime_internal.h"

#include <cstdint>

namespace {
int (*randSource)(void) = nullptr;
uint32_t randState = 1;   // unseeded

int Next()
{
    randState = randState * 22695477u + 1u;
    return static_cast<int>((randState >> 16) & 0x7FFFu);
}
}  // namespace

int RunTimeRand(void)
{
    return randSource ? randSource() : Next();
}

void SetRandSourceForTesting(int (*source)(void))
{
    randSource = source;
}

void RunTimePowerOn(void)
{
    randState = 1;
}
