// Far memory blocks on the host's heap, with the failure setting for tests.
#include "platform/memory.h"

#include <cstdlib>
#include <unordered_set>

#include "platform/machine.h"
#include "platform/memory_internal.h"

namespace {
long requests = 0;
std::unordered_set<void *> held;   // blocks given and not yet released
}  // namespace

void *FarAlloc(size_t bytes)
{
    ++requests;
    if (Machine()->failAlloc != 0 && requests == Machine()->failAlloc) return nullptr;
    void *block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block) held.insert(block);
    return block;
}

void FarFree(void *block)
{
    if (!block) return;
    held.erase(block);
    std::free(block);
}

long FarRequestCount(void)
{
    return requests;
}

void MemoryPowerOff(void)
{
    for (void *block : held) std::free(block);
    held.clear();
    requests = 0;
}
