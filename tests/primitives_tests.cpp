// The screen pixel and line primitives.
#include <gtest/gtest.h>

#include <string>

#include "gfx/primitives.h"
#include "gfx/screen.h"

namespace {
uint8_t Pattern(int offset)
{
    return static_cast<uint8_t>(offset % 251 + 1);
}

void FillScreenWithPattern()
{
    for (int i = 0; i < 64000; ++i) screenMemory[i] = Pattern(i);
}

// Checks that exactly the pixels (x, y) for which `drawn` holds have `colour`
// and every other pixel of the screen is untouched.
template <typename Drawn>
void ExpectOnly(Drawn drawn, uint8_t colour)
{
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            ASSERT_EQ(screenMemory[y * 320 + x], drawn(x, y) ? colour : Pattern(y * 320 + x)) << x << "," << y;
        }
    }
}
}  // namespace

struct HLineCase {
    int16_t x1, x2, y;
    int from, to;   // the columns that change; from > to: none
};

class HLines : public testing::TestWithParam<HLineCase> {};

// DrawHLine and DrawHLineWords change the same pixels, whichever bytes of
// their end words the ends fall on.
TEST_P(HLines, ChangeExactlyTheirColumns)
{
    const HLineCase &c = GetParam();
    auto drawn = [&](int x, int y) { return y == c.y && x >= c.from && x <= c.to; };
    FillScreenWithPattern();
    DrawHLine(c.x1, c.x2, c.y, 0x1C7);
    ExpectOnly(drawn, 0xC7);
    FillScreenWithPattern();
    DrawHLineWords(c.x1, c.x2, c.y, 0x1C7);
    ExpectOnly(drawn, 0xC7);
}

INSTANTIATE_TEST_SUITE_P(Gfx, HLines,
                         testing::Values(HLineCase{3, 6, 10, 3, 6},        // odd start, even end
                                         HLineCase{5, 5, 10, 5, 5},        // one high byte
                                         HLineCase{4, 4, 10, 4, 4},        // one low byte
                                         HLineCase{4, 5, 10, 4, 5},        // one whole word
                                         HLineCase{5, 6, 10, 5, 6},        // two end words, none between
                                         HLineCase{2, 9, 0, 2, 9},         // whole words between
                                         HLineCase{0, 319, 199, 0, 319},   // a whole row
                                         HLineCase{-7, 3, 50, 0, 3},       // off the left edge
                                         HLineCase{317, 400, 50, 317, 319},   // off the right: no wrap
                                         HLineCase{9, 4, 50, 1, 0},        // reversed ends: nothing
                                         HLineCase{0, 319, -1, 1, 0},      // rows off the screen
                                         HLineCase{0, 319, 200, 1, 0}),
                         [](const testing::TestParamInfo<HLineCase> &p) {
                             // Appended rather than "m" + text: GCC 12 warns of an overlap (-Wrestrict) there.
                             auto n = [](int v) {
                                 std::string name = v < 0 ? "m" : "";
                                 name += std::to_string(v < 0 ? -v : v);
                                 return name;
                             };
                             return n(p.param.x1) + "_" + n(p.param.x2) + "_row" + n(p.param.y);
                         });

struct VLineCase {
    int16_t y1, y2, x;
    int from, to;
};

class VLines : public testing::TestWithParam<VLineCase> {};

TEST_P(VLines, ChangeExactlyTheirRows)
{
    const VLineCase &c = GetParam();
    FillScreenWithPattern();
    DrawVLine(c.y1, c.y2, c.x, 0x22);
    ExpectOnly([&](int x, int y) { return x == c.x && y >= c.from && y <= c.to; }, 0x22);
}

INSTANTIATE_TEST_SUITE_P(Gfx, VLines,
                         testing::Values(VLineCase{0, 199, 0, 0, 199}, VLineCase{7, 7, 319, 7, 7},
                                         VLineCase{190, 260, 30, 190, 199}, VLineCase{-5, 2, 30, 0, 2},
                                         VLineCase{20, 10, 30, 1, 0}, VLineCase{0, 199, 320, 1, 0},
                                         VLineCase{0, 199, -1, 1, 0}));

TEST(Primitives, PixelsOnAndOffTheScreen)
{
    FillScreenWithPattern();
    PutScreenPixel(319, 199, 0x1AA);
    EXPECT_EQ(GetScreenPixel(319, 199), 0xAA);
    EXPECT_EQ(GetScreenPixel(5, 1), Pattern(325));
    // Off the screen: nothing is written (not even the pixel the 16-bit
    // offset would reach) and nothing is read.
    PutScreenPixel(320, 0, 0x33);
    PutScreenPixel(-1, 1, 0x33);
    PutScreenPixel(0, 200, 0x33);
    PutScreenPixel(0, -1, 0x33);
    EXPECT_EQ(GetScreenPixel(320, 0), 0);
    EXPECT_EQ(GetScreenPixel(0, 200), 0);
    ExpectOnly([](int x, int y) { return x == 319 && y == 199; }, 0xAA);
}
