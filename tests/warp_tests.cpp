// The picture warp and the palette fade-down.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fx/warp.h"
#include "fx/warp_baseline.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "platform/dac.h"

// The straightforward loop the benchmark measures WarpPicture against; the

namespace {
// A 320 x 200 test picture in which a shift of even one pixel shows: 7 is odd and the row number
// stays the same along a row, so 256 neighbouring pixels of a row all differ.
std::vector<uint8_t> Picture()
{
    std::vector<uint8_t> p(64000);
    for (int i = 0; i < 64000; ++i) p[static_cast<size_t>(i)] = static_cast<uint8_t>((i * 7) ^ (i / 320));
    return p;
}
}  // namespace

// Entry i is the amplitude times the sine of i * frequency degrees, cut toward zero: with 4 and
// 200, entry 3 is at 600, that is 240 degrees, and -3.46 becomes -3. Exact peaks fall just short,
// so 64 at 90 degrees gives 63. With 48 and 180, entry 183's product 32940 wraps in 16 signed bits
// to -32596, which is the same angle as -196 degrees, and 13.2 becomes 13.
TEST(WarpTable, EntriesAreTheSineOfTheWrappedProduct)
{
    struct Case {
        int amplitude, frequency;
        std::vector<std::pair<int, int>> entries;   // index, value
    } cases[] = {
        {64, 1, {{0, 0}, {1, 1}, {30, 31}, {90, 63}, {150, 32}, {210, -31}, {270, -63}}},
        {4, 200, {{0, 0}, {1, -1}, {2, 2}, {3, -3}, {4, 3}, {5, -3}, {6, 3}, {7, -2}}},
        {48, 180, {{183, 13}}},
    };
    for (const Case &c : cases) {
        BuildWarpTable(static_cast<int16_t>(c.amplitude), static_cast<int16_t>(c.frequency));
        for (auto [i, v] : c.entries) EXPECT_EQ(warpTable[i], v) << c.amplitude << ", " << c.frequency << " entry " << i;
    }
    BuildWarpTable(48, 180);
    // 182 * 180 = 32760 is the last product to fit in 16 signed bits, so the zeros end here.
    for (int i = 0; i <= 182; ++i) ASSERT_EQ(warpTable[i], 0) << "whole multiples of 180 degrees, entry " << i;
    // Amplitude 0 clears the whole table whatever the frequency; tests below start from that.
    BuildWarpTable(0, 123);
    for (int i = 0; i < warpTableSize; ++i) ASSERT_EQ(warpTable[i], 0);
}

TEST(WarpPhase, ClimbsByTenToThreeSixtyThenStartsAgain)
{
    std::vector<uint8_t> source = Picture(), destination(64000);
    warpPhase = 0;
    // The counts run through 0, 1 and -1, so the phase has to move on even in calls that copy
    // nothing. Call 36 reaches 360, call 37 gives 0 and call 38 gives 10.
    for (int call = 1; call <= 38; ++call) {
        int16_t phase = WarpPicture(static_cast<int16_t>(call % 3 - 1), destination.data(), source.data());
        int expected = call == 37 ? 0 : (call == 38 ? 10 : 10 * call);
        ASSERT_EQ(phase, expected) << "call " << call;
        ASSERT_EQ(warpPhase, expected);
    }
}

TEST(WarpPicture, ShiftsEachRowByItsTableEntry)
{
    std::vector<uint8_t> source = Picture(), destination(64000, 0xAB);
    // Clearing comes first, so that only the three rows set below are shifted; a later build would
    // wipe them.
    BuildWarpTable(0, 1);
    warpPhase = 350;   // the call moves it to 360: row y uses entry y + 360
    warpTable[360 + 0] = -3;    // row 0 moves right: indices below 0 read 0
    warpTable[360 + 5] = 7;     // row 5 moves left, its end from row 6
    warpTable[360 + 199] = 88;  // row 199 moves left: past 63,999 reads 63,999
    EXPECT_EQ(WarpPicture(1, destination.data(), source.data()), 360);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int shift = warpTable[360 + y];
            int at = y * 320 + x + shift;
            // The clamp is on the index into the whole picture, not into the row, so a shifted row
            // runs on into its neighbour.
            int clamped = at < 0 ? 0 : (at > 63999 ? 63999 : at);
            ASSERT_EQ(destination[static_cast<size_t>(y * 320 + x)], source[static_cast<size_t>(clamped)]) << x << ", " << y;
        }
    }
    EXPECT_EQ(destination[0], source[0]);
    EXPECT_EQ(destination[3], source[0]);
    EXPECT_EQ(destination[4], source[1]);
    EXPECT_EQ(destination[5 * 320 + 313], source[6 * 320]);
    EXPECT_EQ(destination[199 * 320 + 319], source[63999]);
}

TEST(WarpPicture, CountZeroOrLessCopiesNothing)
{
    std::vector<uint8_t> source = Picture(), destination(64000, 0xAB);
    BuildWarpTable(0, 1);
    WarpPicture(0, destination.data(), source.data());
    WarpPicture(-4, destination.data(), source.data());
    for (uint8_t b : destination) ASSERT_EQ(b, 0xAB);
    // The phase needs no setting here: with a table of zeros, each phase gives the same picture.
    WarpPicture(2, destination.data(), source.data());
    EXPECT_EQ(destination, source) << "an all-zero table copies the picture unchanged";
}

TEST(WarpPicture, MatchesTheStraightforwardLoopOnEveryTableOfTheRipple)
{
    std::vector<uint8_t> source = Picture(), fast(64000), slow(64000);
    // The 22 tables of the credits' ripple, and every phase of each.
    for (int k = 1; k <= 22; ++k) {
        BuildWarpTable(static_cast<int16_t>(4 * k), static_cast<int16_t>((200 * k) % 370));
        for (int phase = 0; phase <= 360; phase += 10) {
            warpPhase = static_cast<int16_t>(phase);
            int16_t a = WarpPicture(1, fast.data(), source.data());
            // WarpPicture has just moved the shared phase on, so it is put back to give the loop
            // the same start.
            warpPhase = static_cast<int16_t>(phase);
            int16_t b = WarpPictureBaseline(1, slow.data(), source.data());
            ASSERT_EQ(a, b);
            ASSERT_EQ(fast, slow) << "amplitude " << 4 * k << " phase " << phase;
        }
    }
    // A picture warped onto itself reads bytes it has already written.
    BuildWarpTable(60, 33);
    // Each copy is both source and destination, so the result depends on the order in which bytes
    // are read and written, and that has to match too.
    std::vector<uint8_t> inPlaceFast = source, inPlaceSlow = source;
    warpPhase = 40;
    WarpPicture(2, inPlaceFast.data(), inPlaceFast.data());
    warpPhase = 40;
    WarpPictureBaseline(2, inPlaceSlow.data(), inPlaceSlow.data());
    EXPECT_EQ(inPlaceFast, inPlaceSlow);
}

TEST(FadePaletteDown, StepsOfThreeOnEntriesOneTo254)
{
    for (int16_t i = 0; i < 256; ++i) {
        PaletteEntry e = {static_cast<uint8_t>(i % 64), static_cast<uint8_t>((i + 5) % 64), 63};
        SetPaletteEntry(i, &e);
    }
    uint64_t before = RetraceCount();
    FadePaletteDown(1);
    EXPECT_EQ(RetraceCount() - before, 3u);
    for (int i = 1; i < 255; ++i) {
        for (int c = 0; c < 2; ++c) {
            int v = c == 0 ? i % 64 : (i + 5) % 64;
            // A component of 5 or less drops straight to 0, while 6 still goes to 3.
            ASSERT_EQ(DacBytes()[3 * i + c], v > 5 ? v - 3 : 0) << "entry " << i << " component " << c;
        }
        ASSERT_EQ(DacBytes()[3 * i + 2], 60);
    }
    EXPECT_EQ(DacBytes()[3 * 7], 4);
    EXPECT_EQ(DacBytes()[3 * 6], 3);
    EXPECT_EQ(DacBytes()[3 * 5], 0);
    EXPECT_EQ(DacBytes()[0] + DacBytes()[1] + DacBytes()[2], 0) << "entry 0 black";
    EXPECT_EQ(DacBytes()[3 * 255 + 0], 255 % 64) << "entry 255 keeps its colour";
    EXPECT_EQ(DacBytes()[3 * 255 + 2], 63);

    before = RetraceCount();
    FadePaletteDown(19);
    EXPECT_EQ(RetraceCount() - before, 57u);
    EXPECT_EQ(DacBytes()[3 * 100 + 2], 3) << "63 after 20 steps of 3";
    // The 21st step in all: the 3 left of 63 goes to 0, and so does the rest of entries 0 to 254.
    FadePaletteDown(1);
    for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(DacBytes()[i], 0);
}

TEST(FadePaletteDown, NoStepsStillBlacksEntryZero)
{
    PaletteEntry white = {63, 63, 63};
    // The DAC keeps its colours from one test to the next, so both entries are set first: entry 0
    // to show the blacking, entry 1 to show that no step ran.
    SetPaletteEntry(0, &white);
    SetPaletteEntry(1, &white);
    uint64_t before = RetraceCount();
    FadePaletteDown(0);
    FadePaletteDown(-2);
    EXPECT_EQ(RetraceCount(), before);
    EXPECT_EQ(DacBytes()[0], 0);
    EXPECT_EQ(DacBytes()[3], 63);
}
