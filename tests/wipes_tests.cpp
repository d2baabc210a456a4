// The screen wipes: fade, random and stepping dissolves, melt.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "headless_machine.h"
#include "gfx/screen.h"
#include "gfx/wipes.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace {
// A headless stand-in on the virtual clock, so the fade's waits are instant.
class HeadlessMachine : public testing::Environment {
  public:
    void SetUp() override
    {
        StartHeadlessMachine({.clock = clockVirtual});
    }
};
// The variable exists for its initialiser, which registers the environment during static
// initialisation, before any test runs. GoogleTest takes ownership of the object, so nothing here
// deletes it.
testing::Environment *const machine = testing::AddGlobalTestEnvironment(new HeadlessMachine);

// A picture whose every pixel is non-zero and most differ from their neighbours.
uint8_t Pattern(int x, int y)
{
    // The remainder plus 1 lies between 1 and 250, so a 0 on the screen can only come from a wipe.
    // Pattern(0, 0) is 1; Pattern(319, 199) is 2830 % 250 + 1 = 81.
    return static_cast<uint8_t>((x * 7 + y * 3) % 250 + 1);
}

void FillScreenWithPattern()
{
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) screenMemory[y * 320 + x] = Pattern(x, y);
    }
}

uint8_t Pixel(int x, int y)
{
    return screenMemory[y * 320 + x];
}

// rand replaced by a fixed cycle of values for one test.
const int *cycle = nullptr;
int cycleLength = 0;
int cyclePos = 0;

// Needs a non-null cycle and a cycleLength above 0, since the position is taken modulo the length.
// FixedRand installs it only when both hold.
int CycleRand()
{
    int v = cycle[cyclePos];
    cyclePos = (cyclePos + 1) % cycleLength;
    return v;
}

// Keeps the caller's pointer, not a copy, so the array must outlive the object; the tests declare
// the array first. The state is shared by the whole file, so only one FixedRand may be alive at a
// time.
class FixedRand {
  public:
    FixedRand(const int *values, int count)
    {
        cycle = values;
        cycleLength = count;
        cyclePos = 0;
        SetRandSourceForTesting(count > 0 ? CycleRand : nullptr);
    }
    // Runs even when a failed ASSERT leaves the test early, so no later test draws from an array
    // that is gone.
    ~FixedRand() { SetRandSourceForTesting(nullptr); }
};
}  // namespace

// ---- FadeToBlack ----

struct FadeCase {
    int steps;
    PaletteEntry before;
    PaletteEntry after;
};

class FadeSteps : public testing::TestWithParam<FadeCase> {};

TEST_P(FadeSteps, DarkensEntriesOneToTwoFiftyFourOnly)
{
    const FadeCase &c = GetParam();
    // Every entry starts with the same colour, so any difference afterwards comes from the entry's
    // index alone.
    for (int index = 0; index < 256; ++index) SetPaletteEntry(static_cast<int16_t>(index), &c.before);
    for (int step = 0; step < c.steps; ++step) FadeToBlackStep();
    for (int index = 0; index < 256; ++index) {
        PaletteEntry e;
        GetPaletteEntry(static_cast<int16_t>(index), &e);
        const PaletteEntry &want = (index == 0 || index == 255) ? c.before : c.after;
        ASSERT_EQ(e.red, want.red) << "entry " << index;
        ASSERT_EQ(e.green, want.green) << "entry " << index;
        ASSERT_EQ(e.blue, want.blue) << "entry " << index;
    }
}

// A step takes 3 from each component, but a result below 3 becomes 0. Green 32 is 5 after nine
// steps and 0, not 2, after the tenth; 6 goes to 3 and only then to 0. Red 63 therefore needs 21
// steps.
INSTANTIATE_TEST_SUITE_P(Wipes, FadeSteps,
                         testing::Values(FadeCase{1, {63, 32, 5}, {60, 29, 0}},
                                         FadeCase{9, {63, 32, 5}, {36, 5, 0}},
                                         FadeCase{10, {63, 32, 5}, {33, 0, 0}},
                                         FadeCase{20, {63, 32, 5}, {3, 0, 0}},
                                         FadeCase{21, {63, 32, 5}, {0, 0, 0}},
                                         FadeCase{1, {6, 5, 4}, {3, 0, 0}}),
                         [](const testing::TestParamInfo<FadeCase> &p) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique. Steps and colour are both needed: two cases take one
                             // step and five start from the same colour.
                             const PaletteEntry &e = p.param.before;
                             return "After" + std::to_string(p.param.steps) + "From" + std::to_string(e.red) + "_" +
                                    std::to_string(e.green) + "_" + std::to_string(e.blue);
                         });

TEST(Wipes, FadeToBlackEndsBlackInSixtyTicks)
{
    const PaletteEntry white = {63, 63, 63};
    for (int index = 0; index < 256; ++index) SetPaletteEntry(static_cast<int16_t>(index), &white);
    const uint16_t start = BiosTickLow();
    FadeToBlack();
    // The subtraction is done in int, so the cast back to 16 bits keeps the difference right when
    // the tick counter wraps between the two readings.
    EXPECT_EQ(static_cast<uint16_t>(BiosTickLow() - start), 60);
    for (int index = 0; index < 256; ++index) {
        PaletteEntry e;
        GetPaletteEntry(static_cast<int16_t>(index), &e);
        const int want = (index == 0 || index == 255) ? 63 : 0;
        ASSERT_EQ(e.red, want) << "entry " << index;
        ASSERT_EQ(e.green, want) << "entry " << index;
        ASSERT_EQ(e.blue, want) << "entry " << index;
    }
}

// ---- DissolveRandom ----

TEST(Wipes, RandomDissolveTakesYFromTheFirstDraw)
{
    // The cycle has two values and each pixel takes two draws, so every pixel gets y = 0 and x =
    // 5. With the draws swapped, (0, 5) would be cleared instead.
    const int values[] = {0, 5};
    FixedRand rand(values, 2);
    std::memset(screenMemory, 9, 64000);
    DissolveRandom();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), (x == 5 && y == 0) ? 0 : 9) << x << "," << y;
    }
}

TEST(Wipes, RandomDissolveDrawsTwiceFor300001Pixels)
{
    // Counts the draws: two per pixel, 0 to 300,000 inclusive.
    static long draws = 0;
    // A static local needs no capture. The remainder keeps each value between 0 and 32767 while
    // draws goes on counting.
    SetRandSourceForTesting([] { return static_cast<int>(++draws % 32768); });
    DissolveRandom();
    SetRandSourceForTesting(nullptr);
    EXPECT_EQ(draws, 600002);
}

// ---- DissolveStepping ----

TEST(Wipes, SteppingWalkStartsWithXFromTheFirstDraw)
{
    // Taken in the other order, the draws would give x = 211 and y = 127, so the test also fixes
    // which comes first.
    const int values[] = {327, 211};   // 327 mod 320 = 7, 211 mod 200 = 11
    FixedRand rand(values, 2);
    DissolveWalk walk;
    DissolveSteppingStart(&walk);
    EXPECT_EQ(walk.x, 7);
    EXPECT_EQ(walk.y, 11);
}

// A step adds 17 to x and 13 to y. From (302, 186) it lands exactly on (319, 199) and nothing is
// taken off; from (303, 187) it reaches (320, 200), which becomes (1, 1).
struct WalkCase {
    DissolveWalk from;
    DissolveWalk to;
};

class SteppingWalk : public testing::TestWithParam<WalkCase> {};

TEST_P(SteppingWalk, OneStepClearsTheNextPixelOnly)
{
    const WalkCase &c = GetParam();
    std::memset(screenMemory, 9, 64000);
    DissolveWalk walk = c.from;
    // The walk moves before it clears, so the starting pixel keeps its 9.
    DissolveSteppingPixels(&walk, 1);
    EXPECT_EQ(walk.x, c.to.x);
    EXPECT_EQ(walk.y, c.to.y);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), (x == c.to.x && y == c.to.y) ? 0 : 9) << x << "," << y;
    }
}

// Past 319 the walk loses 319, past 199 it loses 199.
INSTANTIATE_TEST_SUITE_P(Wipes, SteppingWalk,
                         testing::Values(WalkCase{{0, 0}, {17, 13}}, WalkCase{{302, 186}, {319, 199}},
                                         WalkCase{{303, 187}, {1, 1}}, WalkCase{{319, 199}, {17, 13}},
                                         WalkCase{{310, 195}, {8, 9}}),
                         [](const testing::TestParamInfo<WalkCase> &p) {
                             return "From" + std::to_string(p.param.from.x) + "_" + std::to_string(p.param.from.y);
                         });

class SteppingDissolve : public testing::TestWithParam<int> {};

// After a step x is within 1 to 319 and y within 1 to 199, so column 0 and row 0 can only be a
// starting point, which is not cleared. The walk repeats after 319 steps in x and 199 in y; these
// share no factor, so 319 * 199 = 63481 steps visit every other pixel once.
TEST_P(SteppingDissolve, ClearsAllButColumnZeroAndRowZero)
{
    const int values[] = {GetParam(), GetParam()};
    FixedRand rand(values, GetParam() < 0 ? 0 : 2);   // -1: the C library's rand
    FillScreenWithPattern();
    DissolveStepping();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(Pixel(x, y), (x == 0 || y == 0) ? Pattern(x, y) : 0) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Wipes, SteppingDissolve, testing::Values(-1, 0, 32767, 319),
                         [](const testing::TestParamInfo<int> &p) {
                             // A minus sign is not allowed in a test name, so -1 gets a word.
                             return p.param < 0 ? std::string("LibraryRand") : "Rand" + std::to_string(p.param);
                         });

// ---- MeltScreen ----

TEST(Wipes, MeltSetUpTakesColumnIOfRowZeroSoEveryPairGetsTheFirstColour)
{
    const int values[] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    FixedRand rand(values, 9);
    FillScreenWithPattern();
    MeltColumnPair pairs[meltPairCount];
    MeltSetUp(pairs);
    // Pair 0 paints columns 0 and 1 with the colour of pixel (0, 0). Pair 1 then reads column 1,
    // already painted, and passes the same colour on to columns 2 and 3, and so on across the
    // screen. This depends on each pair being painted before the next one reads.
    for (int i = 0; i < meltPairCount; ++i) {
        EXPECT_EQ(pairs[i].colour, Pattern(0, 0)) << "pair " << i;
        // One draw per pair, in order: a draw of 0 gives delay 3 and 8 gives 11. Pair 9 starts the
        // cycle again.
        EXPECT_EQ(pairs[i].delay, i % 9 + 3) << "pair " << i;
        EXPECT_EQ(pairs[i].position, 0);
        EXPECT_EQ(pairs[i].counter, 0);
    }
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), y < 3 ? Pattern(0, 0) : Pattern(x, y)) << x << "," << y;
    }
}

TEST(Wipes, MeltPairWithDelayThreeFirstMovesInStepThree)
{
    const int values[] = {0};   // every delay 3
    FixedRand rand(values, 1);
    FillScreenWithPattern();
    MeltColumnPair pairs[meltPairCount];
    MeltSetUp(pairs);
    uint8_t afterSetUp[64000];
    std::memcpy(afterSetUp, screenMemory, sizeof afterSetUp);

    MeltStep(pairs, 1);
    MeltStep(pairs, 2);
    // The counter rises in each step, but the screen stays as it was until the counter equals the
    // delay.
    EXPECT_EQ(std::memcmp(afterSetUp, screenMemory, sizeof afterSetUp), 0);
    EXPECT_EQ(pairs[0].counter, 2);

    MeltStep(pairs, 3);
    for (int i = 0; i < meltPairCount; ++i) {
        ASSERT_EQ(pairs[i].position, 1) << "pair " << i;
        ASSERT_EQ(pairs[i].counter, 0) << "pair " << i;
        // The block takes the colour of column i (not 2i) just below it.
        ASSERT_EQ(pairs[i].colour, Pattern(i, 4)) << "pair " << i;
        // At position 1 the row left behind is black and the block fills rows 1 to 3. Row 4 is
        // still untouched when the colours are read, so here they differ from pair to pair, unlike
        // in the set-up.
        for (int x = 2 * i; x <= 2 * i + 1; ++x) {
            ASSERT_EQ(Pixel(x, 0), 0) << x;
            for (int y = 1; y <= 3; ++y) ASSERT_EQ(Pixel(x, y), Pattern(i, 4)) << x << "," << y;
            for (int y = 4; y < 200; ++y) ASSERT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
        }
    }
}

// A draw of 0 gives delay 3 and a draw of 1 gives delay 4. With delay 4 the counter is back at 0
// at step 500, after 125 moves, so a lowered delay can still be met and the pair moves on.
struct MeltCase {
    int rand;            // every draw; -1 for the C library's rand
    int finalPosition;   // where every pair ends; -1: not checked
};

class Melt : public testing::TestWithParam<MeltCase> {};

TEST_P(Melt, EatsDownwardsAndNeverTouchesTheBottomFourRows)
{
    const MeltCase &c = GetParam();
    const int values[] = {c.rand};
    FixedRand rand(values, c.rand < 0 ? 0 : 1);
    FillScreenWithPattern();
    MeltScreen();
    // The lowest position is 193 and the block is three rows high, so row 195 is the last one
    // painted.
    for (int y = 196; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) ASSERT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
    }
    // With the library's rand the delays are not known in advance, so only the bottom rows can be
    // checked.
    if (c.finalPosition < 0) return;
    for (int x = 0; x < 320; ++x) {
        for (int y = 0; y < c.finalPosition; ++y) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
        const uint8_t block = Pixel(x, c.finalPosition);
        // The block's colour is not predicted, only that it is uniform and came from the picture,
        // which holds no 0.
        ASSERT_NE(block, 0) << x;
        for (int y = c.finalPosition; y < c.finalPosition + 3; ++y) ASSERT_EQ(Pixel(x, y), block) << x << "," << y;
        for (int y = c.finalPosition + 3; y < 200; ++y) ASSERT_EQ(Pixel(x, y), Pattern(x, y)) << x << "," << y;
    }
}

// Delay 3: 166 moves by step 498; at step 500 the counter stands at 2, the
// delay drops to 2, and the equality test never holds again. Delay 4: the
// pairs reach the bottom and stop with the block at rows 193 to 195.
INSTANTIATE_TEST_SUITE_P(Wipes, Melt,
                         testing::Values(MeltCase{0, 166}, MeltCase{1, 193}, MeltCase{-1, -1}),
                         [](const testing::TestParamInfo<MeltCase> &p) {
                             return p.param.rand < 0 ? std::string("LibraryRand") : "Rand" + std::to_string(p.param.rand);
                         });
