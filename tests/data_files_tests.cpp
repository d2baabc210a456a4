// The pictures in data/: the tools make them byte for byte, other programs
// read them as we do, and they hold what the show relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "fx/glyph_font.h"
#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/pcx_picture.h"
#include "tests/show_run.h"
#include "tools/common/show_palette.h"

namespace {
struct Decoded {
    std::vector<uint8_t> pixels;
    PcxPicture picture;
};

Decoded Decode(const std::string &path)
{
    Decoded d;
    d.pixels.assign(64001, 0);
    d.picture.screenBuffer = d.pixels.data();
    LoadPcx(path.c_str(), &d.picture, 0);
    d.pixels.resize(64000);
    return d;
}

// What `program` with `args` writes to standard output (with standard
// error too when `withErrors`).
std::string Output(const std::string &program, const std::vector<std::string> &args, bool withErrors)
{
    run_program::Options options;
    options.program = run_program::FindOnPath(program);
    options.args = args;
    run_program::Outcome o = run_program::Run(options);
    return withErrors ? o.log : o.out;
}

// The box the credit lines are written in (they cover rows 124 to 186 and
// columns 10 to 177), with a margin.
constexpr int bandTop = 121, bandBottom = 189, bandLeft = 6, bandRight = 181;

bool InMask(uint8_t v)
{
    return v >= maskRange.first && v < maskRange.first + maskRange.count;
}

bool IsGlyphPixel(uint8_t v)
{
    return v >= glyphRampFirst && v <= glyphOutline;
}

// Relative luminance of a DAC entry, as sRGB (WCAG 2): 0 black to 1 white.
double Luminance(const PaletteEntry &e)
{
    auto linear = [](int six) {
        double c = six / 63.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(e.red) + 0.7152 * linear(e.green) + 0.0722 * linear(e.blue);
}

// The WCAG contrast ratio of two colours, 1 (the same) to 21.
double Contrast(const PaletteEntry &a, const PaletteEntry &b)
{
    double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct DataFile {
    const char *name;
    const char *tool;
};
void PrintTo(const DataFile &file, std::ostream *out)
{
    *out << file.name;
}
const DataFile dataFiles[] = {{"green_ic.dat", "make-board"}, {"quik12b.dat", "make-glyphs"}};

class DataFiles : public testing::TestWithParam<DataFile> {};
}  // namespace

TEST_P(DataFiles, ToolMakesTheCommittedBytes)
{
    ScratchFolder dirFolder("remake");
    std::string dir = dirFolder.Path();
    std::string made = dir + "/" + GetParam().name;
    run_program::Options tool;
    tool.program = std::string(TESSALY_TOOLS_DIR "/") + GetParam().tool;
    tool.args = {made};
    run_program::Outcome o = run_program::Run(tool);
    ASSERT_EQ(o.ExitCode(), 0) << tool.program << " " << made << "\n" << o.err;
    std::string committed = ReadWholeFile(std::string(TESSALY_DATA_DIR "/") + GetParam().name);
    ASSERT_FALSE(committed.empty());
    EXPECT_TRUE(ReadWholeFile(made) == committed) << GetParam().name << " differs from what " << GetParam().tool << " makes";
}

TEST_P(DataFiles, ImageMagickSeesA256ColourPictureWithOurPixels)
{
    std::string path = std::string(TESSALY_DATA_DIR "/") + GetParam().name;
    std::string line = Output("identify", {"pcx:" + path}, true);
    EXPECT_NE(line.find(" PCX 320x200 "), std::string::npos) << line;
    EXPECT_NE(line.find(" 8-bit "), std::string::npos) << line;
    EXPECT_NE(line.find(" 256c "), std::string::npos) << line;

    std::string rgb = Output("convert", {"pcx:" + path, "-depth", "8", "rgb:-"}, false);
    ASSERT_EQ(rgb.size(), 64000u * 3) << "ImageMagick could not decode " << path;
    std::string file = ReadWholeFile(path);
    const uint8_t *palette8 = reinterpret_cast<const uint8_t *>(file.data()) + file.size() - 768;
    Decoded d = Decode(path);
    for (int i = 0; i < 64000; ++i) {
        int v = d.pixels[static_cast<size_t>(i)];
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(static_cast<uint8_t>(rgb[static_cast<size_t>(3 * i + c)]), palette8[3 * v + c]) << "pixel " << i;
        }
        ASSERT_EQ(static_cast<uint8_t>(rgb[static_cast<size_t>(3 * i)]) >> 2, d.picture.palette[v].red);
    }
    EXPECT_EQ(file[file.size() - 769], 0x0C) << "the palette marker";
    EXPECT_EQ(file[0], 0x0A);
    EXPECT_EQ(file[1], 5);
    EXPECT_EQ(file[2], 1);
    EXPECT_EQ(file[3], 8);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DataFiles, testing::ValuesIn(dataFiles),
                         [](const testing::TestParamInfo<DataFile> &p) { return std::string(p.param.tool).substr(5); });

// The font's pixels use the reserved ramp; the board never does, and its
// entries there are the sheet's, so the credits read in the colours drawn.
TEST(DataFilesTogether, GlyphRampIsReservedForTheFont)
{
    Decoded board = Decode(TESSALY_DATA_DIR "/green_ic.dat");
    Decoded sheet = Decode(TESSALY_DATA_DIR "/quik12b.dat");
    EXPECT_EQ(board.picture.palette[0].red + board.picture.palette[0].green + board.picture.palette[0].blue, 0);
    std::vector<int> used(256, 0);
    for (uint8_t v : board.pixels) ++used[v];
    for (int e = glyphRampFirst; e <= glyphOutline; ++e) EXPECT_EQ(used[static_cast<size_t>(e)], 0) << "board uses ramp entry " << e;
    int entriesUsed = 0;
    for (int n : used) entriesUsed += n > 0;
    EXPECT_GE(entriesUsed, 120) << "a shaded board, not a few flat colours";
    for (int e = glyphRampFirst; e <= glyphOutline; ++e) {
        EXPECT_EQ(board.picture.palette[e].red, sheet.picture.palette[e].red) << e;
        EXPECT_EQ(board.picture.palette[e].green, sheet.picture.palette[e].green) << e;
        EXPECT_EQ(board.picture.palette[e].blue, sheet.picture.palette[e].blue) << e;
    }
    // The fill of the glyphs is brighter than nine in ten of the board's
    // pixels, and the rim round them darker than nineteen in twenty.
    auto light = [](const PaletteEntry &e) { return 2 * e.red + 5 * e.green + e.blue; };
    int dimmestFill = 1000;
    for (int r = 0; r < glyphRampCount; ++r) dimmestFill = std::min(dimmestFill, light(sheet.picture.palette[glyphRampFirst + r]));
    int rim = light(sheet.picture.palette[glyphOutline]);
    int brighter = 0, darker = 0;
    for (uint8_t v : board.pixels) {
        brighter += light(board.picture.palette[v]) >= dimmestFill;
        darker += light(board.picture.palette[v]) <= rim;
    }
    EXPECT_LT(brighter, 64000 / 10);
    EXPECT_LT(darker, 64000 / 20);
}

TEST(DataFilesTogether, SheetHoldsNinetyFourGlyphsInItsGrid)
{
    Decoded sheet = Decode(TESSALY_DATA_DIR "/quik12b.dat");
    auto at = [&](int x, int y) { return sheet.pixels[static_cast<size_t>(y * 320 + x)]; };
    for (int k = 0; k < 99; ++k) {
        int left = (k % 11) * 12 + 1, top = (k / 11) * 12 + 1;
        int ink = 0;
        for (int r = 0; r < 11; ++r) {
            for (int c = 0; c < 11; ++c) {
                uint8_t v = at(left + c, top + r);
                ASSERT_TRUE(v == 0 || (v >= glyphRampFirst && v <= glyphOutline)) << "cell " << k;
                ink += v != 0 && v != glyphOutline;
            }
        }
        // Cell 0 is the space; cells 94 to 98 are no glyphs.
        if (k == 0 || k >= 94) EXPECT_EQ(ink, 0) << "cell " << k;
        else EXPECT_GE(ink, 4) << "cell " << k << " (code " << k + 32 << ")";
    }
    for (int line = 0; line <= 9; ++line) {
        for (int x = 0; x <= 132; ++x) ASSERT_EQ(at(x, 12 * line), sheetGridColour) << "row " << 12 * line;
    }
    for (int line = 0; line <= 11; ++line) {
        for (int y = 0; y <= 108; ++y) ASSERT_EQ(at(12 * line, y), sheetGridColour) << "column " << 12 * line;
    }
}

// Where the credits stand the board is bare solder mask: nothing but mask
// entries, and nothing that reads as a dot or a line (a via, a trace, a
// part's shadow): no pixel lies more than two steps of the mask's ramp away
// from the middle value of the 5 x 5 pixels round it. The weave and the
// light's slow fall across the board stay within that.
TEST(DataFilesTogether, CreditBandIsBareMask)
{
    Decoded board = Decode(TESSALY_DATA_DIR "/green_ic.dat");
    auto at = [&](int x, int y) { return board.pixels[static_cast<size_t>(y * 320 + x)]; };
    int outside = 0, spots = 0;
    for (int y = bandTop; y <= bandBottom; ++y) {
        for (int x = bandLeft; x <= bandRight; ++x) {
            if (!InMask(at(x, y))) {
                if (++outside <= 5) ADD_FAILURE() << "entry " << int(at(x, y)) << " at (" << x << ", " << y << ")";
                continue;
            }
            uint8_t around[25];
            int n = 0;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) around[n++] = at(x + dx, y + dy);
            }
            std::nth_element(around, around + 12, around + 25);
            if (std::abs(at(x, y) - around[12]) > 2 && ++spots <= 5) {
                ADD_FAILURE() << "a spot at (" << x << ", " << y << "): " << int(at(x, y)) << " among " << int(around[12]);
            }
        }
    }
    EXPECT_EQ(outside, 0) << "pixels of the band that are not solder mask";
    EXPECT_EQ(spots, 0) << "pixels of the band that stand out of the mask round them";
}

// Full screens of credits, written as the credits scene writes them (five
// lines from row 124, 13 rows apart, from column 10) over the board in the
// board's palette, with every glyph of the font in them and the longest line
// of 14: each glyph pixel that touches a pixel of the board (also across a
// corner) has a WCAG contrast ratio of at least 3 to it, the least that
// graphics must keep to be made out.
TEST(DataFilesTogether, CreditsStandOutFromTheBand)
{
    ASSERT_EQ(CreateDoubleBuffer(200), 1);
    Initialize_pcxText(TESSALY_DATA_DIR "/quik12b.dat", 11, 11, 11, 9);
    ASSERT_EQ(textReady, 1);
    Decoded board = Decode(TESSALY_DATA_DIR "/green_ic.dat");
    const int perLine = 14, perScreen = 5 * perLine;
    double least = 21.0;
    int touching = 0;
    for (int first = 0; first < glyphCount; first += perScreen) {
        std::memcpy(doubleBufferPixels, board.pixels.data(), 64000);
        for (int line = 0; line < 5; ++line) {
            char text[perLine + 1] = {};
            for (int k = 0; k < perLine; ++k) {
                int glyph = (first + line * perLine + k) % glyphCount;
                text[k] = static_cast<char>(32 + glyph);
            }
            DrawPcxText(10, static_cast<int16_t>(124 + 13 * line), 0, text);
        }
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                uint8_t v = doubleBufferPixels[y * 320 + x];
                if (!IsGlyphPixel(v)) continue;
                ASSERT_TRUE(x >= bandLeft && x <= bandRight && y >= bandTop && y <= bandBottom)
                    << "a glyph pixel outside the band at (" << x << ", " << y << ")";
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        uint8_t n = doubleBufferPixels[(y + dy) * 320 + x + dx];
                        if (IsGlyphPixel(n)) continue;
                        ++touching;
                        double c = Contrast(board.picture.palette[v], board.picture.palette[n]);
                        least = std::min(least, c);
                        ASSERT_GE(c, 3.0) << "entry " << int(v) << " at (" << x << ", " << y << ") against "
                                          << int(n) << " at (" << x + dx << ", " << y + dy << ")";
                    }
                }
            }
        }
    }
    EXPECT_GT(touching, 1000) << "no text drawn";
    RecordProperty("least_contrast", std::to_string(least));
}

// Each letter and digit fills its cell: inked 9 or 10 pixels wide, but for
// the narrow ones (centred), with the rim round it inside the cell on every
// side, standing on one baseline; only the descenders go below it.
TEST(DataFilesTogether, LettersAndDigitsFillTheirCells)
{
    Decoded sheet = Decode(TESSALY_DATA_DIR "/quik12b.dat");
    const std::string narrow = "1Iiflt";
    const std::string descending = "gjpqy";
    for (int code = 33; code <= 125; ++code) {
        char c = static_cast<char>(code);
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        int k = code - 32, left = (k % 11) * 12 + 1, top = (k / 11) * 12 + 1;
        int x0 = 11, x1 = -1, y0 = 11, y1 = -1;
        for (int r = 0; r < 11; ++r) {
            for (int col = 0; col < 11; ++col) {
                uint8_t v = sheet.pixels[static_cast<size_t>((top + r) * 320 + left + col)];
                if (v == 0 || v == glyphOutline) continue;
                x0 = std::min(x0, col), x1 = std::max(x1, col), y0 = std::min(y0, r), y1 = std::max(y1, r);
            }
        }
        ASSERT_GE(x1, 0) << c << ": no ink";
        EXPECT_TRUE(x0 >= 1 && x1 <= 9 && y0 >= 1 && y1 <= 9) << c << ": ink on the cell's edge, no room for the rim";
        if (!letter) continue;
        int width = x1 - x0 + 1;
        if (narrow.find(c) != std::string::npos) {
            EXPECT_LT(width, 9) << c;
            EXPECT_LE(std::abs((x0 - 1) - (9 - x1)), 1) << c << " is not centred";
        } else {
            EXPECT_TRUE(width == 9 || width == 10) << c << " is " << width << " wide";
        }
        EXPECT_EQ(y1, descending.find(c) != std::string::npos ? 9 : 7) << c << ": off the baseline";
    }
}
