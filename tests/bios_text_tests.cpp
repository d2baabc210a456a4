// BIOS-font text on the screen and in the DoubleBuffer, and the font table.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "gfx/bios_text.h"
#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/shared/bios_font.h"

namespace {
constexpr uint8_t background = 9;

// Where a text is drawn: screen memory or the DoubleBuffer.
struct Target {
    const char *name;
    void (*drawChar)(int16_t, int16_t, int8_t, int16_t, int16_t);
    void (*drawText)(int16_t, int16_t, int16_t, const char *, int16_t);
};

uint8_t *TargetPixels(const Target &t)
{
    return t.drawChar == DrawBiosChar ? screenMemory : doubleBufferPixels;
}

const Target targets[] = {{"Screen", DrawBiosChar, DrawBiosText},
                          {"DoubleBuffer", DrawBiosCharInBuffer, DrawBiosTextInBuffer}};

class BiosText : public testing::TestWithParam<Target> {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateDoubleBuffer(200), 1);
        pixels = TargetPixels(GetParam());
        std::memset(pixels, background, 64000);
        std::memset(doubleBufferPixels + 64000, 0x55, 320);   // the spare row
    }
    void TearDown() override { FreeDoubleBuffer(); }

    uint8_t At(int x, int y) const { return pixels[y * 320 + x]; }

    // Whether glyph `code` has pixel (k, r) set.
    static bool Bit(int code, int k, int r) { return (biosFont[code][r] & (0x80 >> k)) != 0; }

    // Checks the whole 320 x 200 target: glyph `code` at (x0, y0) drawn with
    // `colour` and, when opaque, 0 behind it; every other pixel untouched.
    void ExpectOnly(const std::set<std::pair<int, int>> &cells, int code, int x0, int y0, int colour,
                    bool transparent) const
    {
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                int want = background;
                if (cells.count({x, y})) {
                    const bool set = Bit(code, x - x0, y - y0);
                    want = set ? colour : (transparent ? background : 0);
                }
                ASSERT_EQ(At(x, y), want) << x << "," << y;
            }
        }
    }

    // The cells of an 8 x 8 square at (x0, y0) that lie on the screen.
    static std::set<std::pair<int, int>> Square(int x0, int y0)
    {
        std::set<std::pair<int, int>> cells;
        for (int r = 0; r < 8; ++r) {
            for (int k = 0; k < 8; ++k) {
                if (x0 + k >= 0 && x0 + k < 320 && y0 + r >= 0 && y0 + r < 200) cells.insert({x0 + k, y0 + r});
            }
        }
        return cells;
    }

    uint8_t *pixels = nullptr;
};
}  // namespace

struct CharCase {
    int16_t x, y;
    int16_t transparent;
};


TEST_P(BiosText, OpaqueAndTransparentCharacters)
{
    const CharCase cases[] = {
        {10, 20, 0}, {10, 20, 1}, {10, 20, 2},   // any non-zero flag is transparent
        {-4, 50, 0},                             // half off the left edge
        {316, 50, 0},                            // half off the right edge: nothing wraps into the next row
        {100, -3, 0}, {100, 196, 0},             // cut at the top and bottom
    };
    for (const CharCase &c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.x) + "," + std::to_string(c.y) + " transparent " +
                     std::to_string(c.transparent));
        std::memset(pixels, background, 64000);
        GetParam().drawChar(c.x, c.y, 'A', 0x10F, c.transparent);   // only the low byte: 15
        ExpectOnly(Square(c.x, c.y), 'A', c.x, c.y, 15, c.transparent != 0);
    }
    EXPECT_EQ(doubleBufferPixels[64000], 0x55) << "the spare row is never drawn";
    EXPECT_EQ(doubleBufferPixels[64319], 0x55);
}

TEST_P(BiosText, TwoCharactersSideBySide)
{
    GetParam().drawText(0, 0, 15, "AB", 1);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            int want = background;
            if (y < 8 && x < 8 && Bit('A', x, y)) want = 15;
            if (y < 8 && x >= 8 && x < 16 && Bit('B', x - 8, y)) want = 15;
            ASSERT_EQ(At(x, y), want) << x << "," << y;
        }
    }
}

TEST_P(BiosText, CodesAbove127DrawNothing)
{
    for (int code = 128; code < 256; ++code) GetParam().drawChar(40, 40, static_cast<int8_t>(code), 15, 0);
    const char text[] = {'\x80', '\xC4', '\xFF', 0};
    GetParam().drawText(40, 60, 15, text, 0);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(pixels[i], background) << i;
}

INSTANTIATE_TEST_SUITE_P(Gfx, BiosText, testing::ValuesIn(targets),
                         [](const testing::TestParamInfo<Target> &p) { return std::string(p.param.name); });

TEST(BiosFont, BlankAndDrawnCodes)
{
    auto blank = [](int code) {
        for (int r = 0; r < 8; ++r) {
            if (biosFont[code][r] != 0) return false;
        }
        return true;
    };
    EXPECT_TRUE(blank(0));
    EXPECT_TRUE(blank(' '));
    for (int code = 1; code < 128; ++code) {
        if (code == ' ') continue;
        EXPECT_FALSE(blank(code)) << "code " << code;
    }
}

TEST(BiosFont, EveryCodeHasItsOwnGlyph)
{
    // Code 0 and the space are both blank; every other glyph is its own.
    std::set<std::string> seen;
    for (int code = 0; code < 128; ++code) {
        if (code == ' ') continue;
        std::string bits(reinterpret_cast<const char *>(biosFont[code]), 8);
        EXPECT_TRUE(seen.insert(bits).second) << "code " << code << " repeats an earlier glyph";
    }
}

TEST(BiosFont, LettersKeepTheRightmostColumnClear)
{
    // The PC's letters and digits leave column 7 empty, so text needs no gap.
    for (int code = '0'; code <= 'z'; ++code) {
        if (!std::isalnum(code)) continue;
        for (int r = 0; r < 8; ++r) EXPECT_EQ(biosFont[code][r] & 0x01, 0) << "code " << code << " row " << r;
    }
}
