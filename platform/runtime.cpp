// The C run-time's rand, replaceable by tests.
//
// The program never seeds rand, so what it draws is the unseeded sequence of
// the run-time it was built with. The desktop build always drew the GNU C
// library's; other C libraries (the browser build's among them) draw other
// numbers. So the run-time's rand is the project's own here: the GNU
// library's additive generator (its TYPE_3 state of 34 words, seed 1), the
// same numbers on every host.
#include "platform/runtime.h"

#include <cstdint>

namespace {
int (*randSource)(void) = nullptr;

struct Additive {
    uint32_t r[34];
    int i = 0;   // index of the oldest word
    bool started = false;
};
Additive gen;

// The seed-1 start: a Lehmer sequence, then 310 draws thrown away.
void Start()
{
    int32_t word = 1;
    gen.r[0] = 1;
    for (int k = 1; k < 31; ++k) {
        // 16807 * word mod (2^31 - 1), without overflow.
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        gen.r[k] = static_cast<uint32_t>(word);
    }
    for (int k = 31; k < 34; ++k) gen.r[k] = gen.r[k - 31];
    gen.i = 0;
    gen.started = true;
    for (int k = 0; k < 310; ++k) {
        // r[n] = r[n - 31] + r[n - 3], in a ring of 34 words.
        gen.r[gen.i] = gen.r[(gen.i + 3) % 34] + gen.r[(gen.i + 31) % 34];
        gen.i = (gen.i + 1) % 34;
    }
}

int Next()
{
    if (!gen.started) Start();
    const uint32_t word = gen.r[(gen.i + 3) % 34] + gen.r[(gen.i + 31) % 34];
    gen.r[gen.i] = word;
    gen.i = (gen.i + 1) % 34;
    return static_cast<int>(word >> 1);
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
