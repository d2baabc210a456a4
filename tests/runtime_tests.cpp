// The run-time's rand: the 15-bit generator of the DOS C run-times, unseeded,
// the same numbers on every host (C libraries of today each have their own).
#include <gtest/gtest.h>

#include <set>

#include "platform/runtime.h"

TEST(RunTimeRand, FirstDrawsAreTheDosRunTimesUnseededSequence)
{
    // The sequence such a run-time printed for rand() without srand().
    // (Runs in its own process under CTest, so the generator starts fresh.)
    const int first[] = {346, 130, 10982, 1090, 11656, 7117, 17595, 6415};
    SetRandSourceForTesting(nullptr);
    for (int expected : first) EXPECT_EQ(RunTimeRand(), expected);
}

TEST(RunTimeRand, DrawsStayWithinFifteenBitsAndCoverThem)
{
    std::set<int> seen;
    for (int k = 0; k < 1 << 20; ++k) {
        const int value = RunTimeRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        seen.insert(value);
    }
    EXPECT_EQ(seen.size(), 32768u);
}

TEST(RunTimeRand, ATestSourceReplacesItUntilReset)
{
    SetRandSourceForTesting([] { return 70000; });
    EXPECT_EQ(RunTimeRand(), 70000);
    SetRandSourceForTesting(nullptr);
    EXPECT_LE(RunTimeRand(), 32767);
}
