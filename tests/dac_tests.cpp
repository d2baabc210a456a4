// The VGA DAC behind ports 3C6h-3C9h, and the palette primitives on it.
#include <gtest/gtest.h>

#include <cstdint>

#include "gfx/screen.h"
#include "platform/dac.h"
#include "platform/shared/monitor.h"
#include "platform/video.h"

namespace {
// Points straight at the three stored bytes of an entry (red, green, blue), so a test can check
// the DAC's memory itself and not only what a read hands back. The index is not reduced here, so
// it must be 0 to 255.
const uint8_t *Entry(int index)
{
    return DacBytes() + index * 3;
}
}  // namespace

TEST(Dac, EveryComponentValueRoundTripsAtEveryIndex)
{
    for (int index = 0; index < 256; ++index) {
        for (int v = 0; v < 64; ++v) {
            // The offsets 21 and 42 keep the three components different for every v, so swapped
            // components fail: v = 50 gives 50, 7, 28.
            PaletteEntry in = {static_cast<uint8_t>(v), static_cast<uint8_t>((v + 21) & 63),
                               static_cast<uint8_t>((v + 42) & 63)};
            SetPaletteEntry(static_cast<int16_t>(index), &in);
            // 99 lies outside the six-bit range, so a component the read leaves untouched cannot
            // match.
            PaletteEntry out = {99, 99, 99};
            GetPaletteEntry(static_cast<int16_t>(index), &out);
            ASSERT_EQ(out.red, in.red) << "index " << index;
            ASSERT_EQ(out.green, in.green) << "index " << index;
            ASSERT_EQ(out.blue, in.blue) << "index " << index;
            ASSERT_EQ(Entry(index)[0], in.red);
            ASSERT_EQ(Entry(index)[1], in.green);
            ASSERT_EQ(Entry(index)[2], in.blue);
        }
    }
}

TEST(Dac, KeepsTheLowSixBitsOfEachComponent)
{
    struct Case {
        uint8_t written, kept;
    } cases[] = {{0x40, 0}, {0x7F, 63}, {0x80, 0}, {0xC1, 1}, {0xFF, 63}, {0x3F, 63}};
    for (const Case &c : cases) {
        PaletteEntry in = {c.written, c.written, c.written};
        SetPaletteEntry(7, &in);
        PaletteEntry out;
        GetPaletteEntry(7, &out);
        EXPECT_EQ(out.red, c.kept) << "written " << int(c.written);
        EXPECT_EQ(out.green, c.kept);
        EXPECT_EQ(out.blue, c.kept);
    }
}

TEST(Dac, OnlyTheLowEightBitsOfTheIndexCount)
{
    struct Case {
        int16_t index;
        // The low byte of the index: -1 is FFFFh in 16 bits and so means entry 255.
        int entry;
    } cases[] = {{256, 0}, {257, 1}, {511, 255}, {-1, 255}, {0x1234, 0x34}};
    for (const Case &c : cases) {
        // Cleared through the plain index first, because 511 and -1 share entry 255: without this
        // the second could pass on what the first left there.
        PaletteEntry clear = {0, 0, 0};
        SetPaletteEntry(static_cast<int16_t>(c.entry), &clear);
        PaletteEntry in = {11, 22, 33};
        SetPaletteEntry(c.index, &in);
        EXPECT_EQ(Entry(c.entry)[0], 11) << "index " << c.index;
        EXPECT_EQ(Entry(c.entry)[1], 22);
        EXPECT_EQ(Entry(c.entry)[2], 33);
        PaletteEntry out = {0, 0, 0};
        GetPaletteEntry(c.index, &out);
        EXPECT_EQ(out.blue, 33) << "index " << c.index;
    }
}

TEST(Dac, WriteIndexAdvancesAfterEveryThirdComponentAndWraps)
{
    PortOut(portDacWriteIndex, 254);
    // One index write serves all nine values: 1 to 3 go to entry 254, 4 to 6 to entry 255, 7 to 9
    // to entry 0.
    for (int i = 0; i < 9; ++i) PortOut(portDacData, static_cast<uint8_t>(i + 1));
    // Entries 254, 255, then 0.
    const int entries[3] = {254, 255, 0};
    for (int e = 0; e < 3; ++e) {
        for (int c = 0; c < 3; ++c) EXPECT_EQ(Entry(entries[e])[c], e * 3 + c + 1) << "entry " << entries[e];
    }
}

TEST(Dac, ReadIndexAdvancesAfterEveryThirdComponentAndWraps)
{
    PaletteEntry last = {1, 2, 3}, first = {4, 5, 6};
    SetPaletteEntry(255, &last);
    SetPaletteEntry(0, &first);
    // Set once, after both entries are filled; the six reads then have to cross from 255 to 0 on
    // their own.
    PortOut(portDacReadIndex, 255);
    const uint8_t expected[6] = {1, 2, 3, 4, 5, 6};
    for (uint8_t value : expected) EXPECT_EQ(PortIn(portDacData), value);
}

TEST(Dac, SettingAnIndexStartsAtRedAgain)
{
    // The zero expected later in entry 5's blue comes from this clearing, whatever earlier tests
    // left in the DAC.
    PaletteEntry clear = {0, 0, 0};
    SetPaletteEntry(5, &clear);
    SetPaletteEntry(9, &clear);
    PortOut(portDacWriteIndex, 5);
    PortOut(portDacData, 10);
    PortOut(portDacData, 20);   // blue of entry 5 never comes
    // Comes after two of three components. If the position within the triple were kept, 30 would
    // land in blue instead of red.
    PortOut(portDacWriteIndex, 9);
    PortOut(portDacData, 30);
    PortOut(portDacData, 31);
    PortOut(portDacData, 32);
    EXPECT_EQ(Entry(5)[0], 10);
    EXPECT_EQ(Entry(5)[1], 20);
    EXPECT_EQ(Entry(5)[2], 0);
    EXPECT_EQ(Entry(9)[0], 30);
    EXPECT_EQ(Entry(9)[1], 31);
    EXPECT_EQ(Entry(9)[2], 32);

    PortOut(portDacReadIndex, 9);
    EXPECT_EQ(PortIn(portDacData), 30);
    // Only red of entry 9 has been read; a position carried over would give entry 5's green, 20,
    // instead of 10.
    PortOut(portDacReadIndex, 5);
    EXPECT_EQ(PortIn(portDacData), 10);
}

TEST(Dac, PixelMaskIsStoredAndThePaletteCallsWriteFFh)
{
    PortOut(portDacPixelMask, 0x0F);
    EXPECT_EQ(PortIn(portDacPixelMask), 0x0F);
    PaletteEntry entry = {1, 2, 3};
    SetPaletteEntry(3, &entry);
    EXPECT_EQ(PortIn(portDacPixelMask), 0xFF);
    // Changed away from FFh again, so that the last check can only pass if the read call writes
    // the mask too.
    PortOut(portDacPixelMask, 0x00);
    GetPaletteEntry(3, &entry);
    EXPECT_EQ(PortIn(portDacPixelMask), 0xFF);
}

TEST(Dac, PortsOtherThanTheDacReadFFh)
{
    EXPECT_EQ(PortIn(0x3C0), 0xFF);
    EXPECT_EQ(PortIn(0x60), 0xFF);
}

// What the window shows: each pixel is its DAC entry's colour, red in bits
// 16-23, green 8-15, blue 0-7, every 6-bit value spread over the full 8 bits.
TEST(Dac, ScreenShowsThroughTheDacInTheWindowsPixelLayout)
{
    static uint8_t screen[screenBytes];
    static uint32_t pixels[screenBytes];
    uint8_t dac[768];
    for (int i = 0; i < 256; ++i) {
        // Each component follows its own formula and takes all 64 values over the 256 entries, so
        // mixed-up channels show.
        dac[i * 3] = static_cast<uint8_t>(i & 63);
        dac[i * 3 + 1] = static_cast<uint8_t>(i >> 2);
        dac[i * 3 + 2] = static_cast<uint8_t>((i * 7) & 63);
    }
    // 31 is odd, so any 256 neighbouring pixels within a row use every entry once.
    for (int i = 0; i < screenBytes; ++i) screen[i] = static_cast<uint8_t>((i * 31 + i / 320) & 0xFF);
    ScreenToPixels(screen, dac, pixels);
    for (int i = 0; i < screenBytes; ++i) {
        const uint8_t *e = dac + screen[i] * 3;
        // For v = 32 this gives 129 and the widening 130, hence the tolerance of one. The top byte
        // is expected to be FFh.
        uint32_t expected = 0xFF000000u | (uint32_t(e[0]) * 255 / 63) << 16 | (uint32_t(e[1]) * 255 / 63) << 8 |
                            (uint32_t(e[2]) * 255 / 63);
        // The widening (v << 2 | v >> 4) is within one step of v * 255 / 63.
        for (int shift = 0; shift < 32; shift += 8) {
            // Compared byte by byte, since a difference of one in a higher channel would be huge
            // in the whole 32-bit value.
            int got = static_cast<int>((pixels[i] >> shift) & 0xFF);
            int want = static_cast<int>((expected >> shift) & 0xFF);
            ASSERT_NEAR(got, want, 1) << "pixel " << i << " byte " << shift / 8;
        }
    }
    // The ends of the range are exact.
    dac[0] = dac[1] = dac[2] = 0;
    // 63 widens to 252 | 3 = 255, so full white has to come out without any tolerance.
    dac[3] = dac[4] = dac[5] = 63;
    screen[0] = 0;
    screen[1] = 1;
    ScreenToPixels(screen, dac, pixels);
    EXPECT_EQ(pixels[0], 0xFF000000u);
    EXPECT_EQ(pixels[1], 0xFFFFFFFFu);
}
