// The pictures in data/: the tools make them byte for byte, other programs
// read them as we do, and they hold what the show relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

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
