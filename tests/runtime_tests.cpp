// The run-time's rand: the project's own generator draws what the GNU C
// library's unseeded rand draws, so the show's random draws are the same on
// every host (the browser build's C library has another rand).
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/runtime.h"

#ifdef __GLIBC__
TEST(RunTimeRand, DrawsTheGnuLibrarysUnseededSequence)
{
    // Both start unseeded in this process; a million draws covers many
    // turns of the generator's 34-word ring.
    for (int k = 0; k < 1000000; ++k) {
        const int expected = std::rand();
        ASSERT_EQ(RunTimeRand(), expected) << "draw " << k;
    }
}
#endif

TEST(RunTimeRand, FirstDrawsAreTheKnownSequenceOnEveryHost)
{
    // The GNU library's first draws from seed 1, whatever C library this is.
    // (Runs in its own process under CTest, so the generator starts fresh.)
    const int first[] = {1804289383, 846930886, 1681692777, 1714636915, 1957747793};
    SetRandSourceForTesting(nullptr);
    for (int expected : first) EXPECT_EQ(RunTimeRand(), expected);
}

TEST(RunTimeRand, ATestSourceReplacesItUntilReset)
{
    SetRandSourceForTesting([] { return 7; });
    EXPECT_EQ(RunTimeRand(), 7);
    SetRandSourceForTesting(nullptr);
    EXPECT_NE(RunTimeRand(), 7);
}
