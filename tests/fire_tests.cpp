// The fire filter and the palette ramps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "fx/cube.h"
#include "fx/fire.h"
#include "fx/fire_baseline.h"
#include "gfx/double_buffer.h"
#include "platform/dac.h"


namespace {
constexpr int blockBytes = 201 * 320;   // 200 rows and the spare row

std::vector<uint8_t> Block(uint8_t fill = 0)
{
    return std::vector<uint8_t>(blockBytes, fill);
}

struct DecayCase {
    int average;
    int decay;
    int expected;
};

// The averages that matter and what each decay makes of them.
const DecayCase decayCases[] = {
    {0, 1, 0},   {0, 2, 0},   {0, 3, 0},   {1, 1, 1},     {1, 2, 1},     {1, 3, 1},
    {2, 1, 1},   {2, 2, 0},   {2, 3, 255}, {3, 1, 2},     {3, 2, 1},     {3, 3, 0},
    {4, 1, 3},   {4, 2, 2},   {4, 3, 1},   {100, 1, 99},  {100, 2, 98},  {100, 3, 97},
    {255, 1, 254}, {255, 2, 253}, {255, 3, 252},
};
}  // namespace

TEST(FireFilter, DecayTable)
{
    // Pixel (1, 1) with rows 1 to 1: its neighbours above (row 0) and left
    // (column 0 of the first row) are never written in this pass, so its sum
    // is exactly what is set here. The +3 on one neighbour checks that the
    // average is rounded down.
    for (const DecayCase &c : decayCases) {
        for (int extra : {0, 3}) {
            if (c.average == 255 && extra) continue;
            std::vector<uint8_t> d = Block();
            d[1] = d[320] = d[322] = static_cast<uint8_t>(c.average);
            d[641] = static_cast<uint8_t>(c.average + extra);
            FireFilter(d.data(), 1, 2, static_cast<int16_t>(c.decay));
            EXPECT_EQ(d[321], c.expected) << "average " << c.average << " +" << extra << " decay " << c.decay;
        }
    }
}

TEST(FireFilter, ZerosStayZeros)
{
    for (int decay : {1, 2, 3}) {
        std::vector<uint8_t> d = Block();
        FireFilter(d.data(), 0, 199, static_cast<int16_t>(decay));
        EXPECT_EQ(d, Block()) << "decay " << decay;
    }
}

TEST(FireFilter, SingleHotPixel)
{
    // The pixels above and to the left are replaced before the pixel itself,
    // so it sees their new values: (62 + 62 + 0 + 0) / 4 - 1 = 30.
    const int p = 100 * 320 + 100;
    std::vector<uint8_t> d = Block();
    d[p] = 255;
    FireFilter(d.data(), 0, 199, 1);
    EXPECT_EQ(d[p - 320], 62);
    EXPECT_EQ(d[p - 1], 62);
    EXPECT_EQ(d[p], 30);
}

TEST(FireFilter, WritesExactlyItsRows)
{
    // A uniform 200 can only fall, so every byte written changes.
    struct Band {
        int firstRow, endRow, firstIndex, lastIndex;
    };
    for (Band b : {Band{32, 168, 10241, 53760}, Band{0, 199, 1, 63680}, Band{5, 6, 1601, 1920}}) {
        std::vector<uint8_t> d = Block(200);
        FireFilter(d.data(), static_cast<int16_t>(b.firstRow), static_cast<int16_t>(b.endRow), 2);
        int first = -1, last = -1, unchangedInside = 0;
        for (int i = 0; i < blockBytes; ++i) {
            bool changed = d[static_cast<size_t>(i)] != 200;
            if (changed && first < 0) first = i;
            if (changed) last = i;
            if (!changed && first >= 0 && i < b.lastIndex) ++unchangedInside;
        }
        EXPECT_EQ(first, b.firstIndex) << "rows " << b.firstRow << " to " << b.endRow;
        EXPECT_EQ(last, b.lastIndex) << "rows " << b.firstRow << " to " << b.endRow;
        EXPECT_EQ(unchangedInside, 0);
    }
}

TEST(FireFilter, ReadsZeroAboveRowZero)
{
    // Row 0 alone: pixel (1, 0) has only its right and lower neighbours, the
    // left one being column 0; a row above holding anything would show.
    std::vector<uint8_t> d = Block();
    d[2] = 40;
    d[321] = 40;
    FireFilter(d.data(), 0, 1, 1);
    EXPECT_EQ(d[1], 19);   // (0 + 0 + 40 + 40) / 4 - 1
}

TEST(FireFilter, ReadsTheSpareRowsFirstByte)
{
    // The last pixel of a 199-row pass, index 63680 (column 0 of row 199),
    // has index 64000 below it.
    std::vector<uint8_t> d = Block();
    d[64000] = 200;
    FireFilter(d.data(), 0, 199, 1);
    EXPECT_EQ(d[63680], 49);   // (0 + 0 + 0 + 200) / 4 - 1
    EXPECT_EQ(d[64000], 200);
}

TEST(FireFilter, SameBytesAsThePlainLoop)
{
    // Random noise makes most chunk guesses wrong; sparse lines and fire that
    // has burnt for a while are what the show feeds it. Every decay the
    // scenes use, and a few that they do not.
    std::mt19937 random(1999);
    const int16_t decays[] = {1, 2, 3, 0, -7, 300};
    int cases = 0;
    for (int16_t decay : decays) {
        for (int trial = 0; trial < 60; ++trial) {
            std::vector<uint8_t> d = Block();
            int kind = trial % 3;
            if (kind == 0) {
                for (uint8_t &b : d) b = static_cast<uint8_t>(random());
            } else {
                for (int n = 0; n < 400; ++n) d[random() % 64000] = static_cast<uint8_t>(random() % 2 ? 255 : random());
            }
            int firstRow = trial % 4 == 0 ? 0 : static_cast<int>(random() % 100);
            int endRow = trial % 5 == 0 ? 199 : firstRow + static_cast<int>(random() % static_cast<unsigned>(200 - firstRow));
            std::vector<uint8_t> e = d;
            int passes = kind == 2 ? 12 : 1;
            for (int pass = 0; pass < passes; ++pass) {
                FireFilter(d.data(), static_cast<int16_t>(firstRow), static_cast<int16_t>(endRow), decay);
                FireFilterBaseline(e.data(), static_cast<int16_t>(firstRow), static_cast<int16_t>(endRow), decay);
                ASSERT_TRUE(d == e) << "decay " << decay << " trial " << trial << " pass " << pass << " rows "
                                << firstRow << " to " << endRow;
            }
            ++cases;
        }
    }
    EXPECT_EQ(cases, 360);
}

TEST(FireFilter, SameBytesOnTheShowsFire)
{
    // The cube growing to full size and burning, frame after frame, as in
    // the show's first steps.
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    for (int16_t decay : {int16_t{1}, int16_t{3}, int16_t{2}}) {
        ClearDoubleBuffer(0);
        cubeAngle = 0.0f;
        float scale = 0.005f;
        for (int frame = 0; frame < 220; ++frame) {
            scale = scale < 2.0f ? scale + 0.01f : 2.0f;
            CubeStep(1, 255, 0, scale);
            std::vector<uint8_t> plain(doubleBufferPixels, doubleBufferPixels + blockBytes);
            FireFilter(doubleBufferPixels, 0, 199, decay);
            FireFilterBaseline(plain.data(), 0, 199, decay);
            ASSERT_TRUE(std::equal(plain.begin(), plain.end(), doubleBufferPixels))
                << "decay " << decay << " frame " << frame;
        }
    }
    FreeDoubleBuffer();
}

namespace {
void ExpectEntry(int index, int red, int green, int blue)
{
    const uint8_t *dac = DacBytes();
    EXPECT_EQ(dac[index * 3], red) << "entry " << index;
    EXPECT_EQ(dac[index * 3 + 1], green) << "entry " << index;
    EXPECT_EQ(dac[index * 3 + 2], blue) << "entry " << index;
}

void ScribbleDac()
{
    PortOut(portDacWriteIndex, 0);
    for (int n = 0; n < 768; ++n) PortOut(portDacData, 0x2A);
}
}  // namespace

TEST(Palette, SetColourWritesOneEntryAndLeavesTheMask)
{
    ScribbleDac();
    PortOut(portDacPixelMask, 0x0F);
    SetColour(256 + 7, 0x100 + 1, 2, 63);   // low 8 bits of every argument
    EXPECT_EQ(PortIn(portDacPixelMask), 0x0F);
    PortOut(portDacPixelMask, 0xFF);
    ExpectEntry(7, 1, 2, 63);
    ExpectEntry(6, 0x2A, 0x2A, 0x2A);
    ExpectEntry(8, 0x2A, 0x2A, 0x2A);
}

TEST(Palette, FireRamp)
{
    ScribbleDac();
    SetFirePalette();
    for (int i = 0; i < 64; ++i) {
        ExpectEntry(i, i, 0, 0);
        ExpectEntry(64 + i, 63, i, 0);
        ExpectEntry(128 + i, 63, 63, 0);
        ExpectEntry(192 + i, 63, 63 - i, 0);
    }
    ExpectEntry(0, 0, 0, 0);
    ExpectEntry(255, 63, 0, 0);
}

TEST(Palette, BlueAndYellowRamps)
{
    // Level k of entry j: entries 0 to 3 have 1, 4 to 7 have 2, ..., 248 to
    // 254 have 63.
    ScribbleDac();
    SetBluePalette();
    for (int j = 0; j < 255; ++j) ExpectEntry(j, 0, 0, j / 4 + 1 < 63 ? j / 4 + 1 : 63);
    ExpectEntry(3, 0, 0, 1);
    ExpectEntry(4, 0, 0, 2);
    ExpectEntry(247, 0, 0, 62);
    ExpectEntry(248, 0, 0, 63);
    ExpectEntry(255, 0, 0, 0);

    ScribbleDac();
    SetYellowPalette();
    for (int j = 0; j < 255; ++j) {
        int k = j / 4 + 1 < 63 ? j / 4 + 1 : 63;
        ExpectEntry(j, k, k, 0);
    }
    ExpectEntry(0, 1, 1, 0);
    ExpectEntry(255, 63, 63, 0);
}
