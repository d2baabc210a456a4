// The glyph font: cutting the sheet into 94 glyphs, placing text, and the
// three ways the font reports trouble.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fx/glyph_font.h"
#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "platform/dac.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/video.h"
#include "tests/show_run.h"
#include "tools/common/pcx_writer.h"

namespace {
// A glyph sheet whose cell k holds the value k + 1 everywhere except a clear
// diagonal, and whose separator lines are colour 250; cells up to 98 are
// filled so that the loader must stop on its own after the 94th.
std::string MakeSheet(const std::string &dir)
{
    std::vector<uint8_t> pixels(64000, 250);
    for (int k = 0; k < 99; ++k) {
        int left = (k % 11) * 12 + 1, top = (k / 11) * 12 + 1;
        for (int r = 0; r < 11; ++r) {
            for (int c = 0; c < 11; ++c) pixels[static_cast<size_t>((top + r) * 320 + left + c)] = c == r ? 0 : static_cast<uint8_t>(k + 1);
        }
    }
    uint8_t palette6[768];
    for (int i = 0; i < 768; ++i) palette6[i] = static_cast<uint8_t>(i % 61);
    std::string path = dir + "/sheet.dat";
    EXPECT_EQ(WritePcx(path.c_str(), pixels.data(), palette6), 1);
    return path;
}

class GlyphFont : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(CreateDoubleBuffer(200), 1);
        ScratchFolder dirFolder("glyphs");
        std::string dir = dirFolder.Path();
        std::string sheet = MakeSheet(dir);
        long before = FarRequestCount();
        Initialize_pcxText(sheet.c_str(), 11, 11, 11, 9);
        requestsOfTheLoad = FarRequestCount() - before;
    }
    void SetUp() override { ClearDoubleBuffer(0); }

    // The leftmost column of a drawn glyph of value v (its diagonal is clear,
    // so its top-left pixel is 0 and the pixel right of it is v).
    std::vector<int> ColumnsOf(int top, uint8_t v) const
    {
        std::vector<int> columns;
        for (int x = 0; x + 1 < 320; ++x) {
            const uint8_t *row = doubleBufferPixels + top * 320;
            if (row[x] == 0 && row[x + 1] == v && (x == 0 || row[x - 1] != v)) columns.push_back(x);
        }
        return columns;
    }
    static long requestsOfTheLoad;
};
long GlyphFont::requestsOfTheLoad = 0;
}  // namespace

TEST_F(GlyphFont, LoaderCutsTheFirst94CellsAndStops)
{
    EXPECT_EQ(requestsOfTheLoad, 1 + 94 * 2) << "the sheet, then a background and a frame per glyph";
    EXPECT_EQ(textReady, 1);
    EXPECT_EQ(spriteWidth, 11);
    EXPECT_EQ(spriteHeight, 11);
    for (int g = 0; g < glyphCount; ++g) {
        const Sprite &s = glyphSprites[g];
        ASSERT_EQ(s.frameCount, 1);
        ASSERT_EQ(s.width, 11);
        ASSERT_NE(s.frames[0], nullptr);
        for (int i = 0; i < 121; ++i) ASSERT_EQ(s.frames[0][i], i % 12 == 0 ? 0 : g + 1) << "glyph " << g;
    }
    EXPECT_EQ(glyphSprites[33].x, 0) << "A, cell (0, 3), starts at (0, 60)";
    EXPECT_EQ(glyphSprites[33].y, 60);
    EXPECT_EQ(glyphSprites[93].x, 100);
    EXPECT_EQ(glyphSprites[93].y, 160);
    for (int i = 0; i < 768; ++i) ASSERT_EQ(DacBytes()[i], i % 61) << "the sheet's palette is in the DAC";
}

TEST_F(GlyphFont, CharactersMapToGlyphsByCode)
{
    for (int code = 32; code <= 125; ++code) ASSERT_EQ(charToGlyph[code - 32], code - 32);
    EXPECT_EQ(charToGlyph['A' - 32], 33);
    EXPECT_EQ(charToGlyph['a' - 32], 65);
    EXPECT_EQ(charToGlyph['0' - 32], 16);
}

TEST_F(GlyphFont, TextAdvancesTwelvePixelsPerCharacter)
{
    DrawPcxText(10, 124, 0, "AB A");
    // "A" is glyph 33, value 34; "B" value 35; the space (value 1) too.
    EXPECT_EQ(ColumnsOf(124, 34), (std::vector<int>{10, 46}));
    EXPECT_EQ(ColumnsOf(124, 35), (std::vector<int>{22}));
    EXPECT_EQ(ColumnsOf(124, 1), (std::vector<int>{34})) << "the space glyph is drawn like any other";
    EXPECT_EQ(doubleBufferPixels[124 * 320 + 10], 0);
    EXPECT_EQ(doubleBufferPixels[124 * 320 + 11], 34);
    EXPECT_EQ(doubleBufferPixels[134 * 320 + 20], 0);
    EXPECT_EQ(doubleBufferPixels[134 * 320 + 19], 34);
    EXPECT_EQ(doubleBufferPixels[135 * 320 + 19], 0) << "11 rows from row 124";
    EXPECT_EQ(glyphSprites[33].x, 46) << "a glyph keeps the last place it was drawn at";
}

TEST_F(GlyphFont, CentringUsesTheGlyphWidthWithoutTheSpacing)
{
    struct Case {
        const char *text;
        int centre;
        std::vector<int> columns;   // of glyph "A" (value 34)
    } cases[] = {
        {"ABC", 1, {143}},
        {"A", 1, {154}},          // T((320 - 11) * 0.5) = 154
        {"AAAA", 0x100, {10}},    // only the low byte counts: not centred
        {"AAAA", 0x101, {138, 150, 162, 174}},
    };
    for (const Case &c : cases) {
        ClearDoubleBuffer(0);
        DrawPcxText(10, 50, static_cast<int16_t>(c.centre), c.text);
        std::vector<int> found = ColumnsOf(50, 34);
        if (c.centre == 0x100) found.resize(1);
        EXPECT_EQ(found, c.columns) << c.text << " centre " << c.centre;
    }
    ClearDoubleBuffer(0);
    DrawPcxText(10, 50, 1, "ABC");
    EXPECT_EQ(ColumnsOf(50, 35), (std::vector<int>{155}));
    EXPECT_EQ(ColumnsOf(50, 36), (std::vector<int>{167}));
}

TEST_F(GlyphFont, EmptyTextDrawsNothing)
{
    DrawPcxText(10, 124, 0, "");
    DrawPcxText(10, 124, 1, "");
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(doubleBufferPixels[i], 0);
}

TEST_F(GlyphFont, TextBeforeTheFontIsLoadedShowsItsMessage)
{
    textReady = 0;
    KeyPush('x');
    testing::internal::CaptureStdout();
    DrawPcxText(10, 124, 0, "A");
    std::string out = testing::internal::GetCapturedStdout();
    textReady = 1;
    EXPECT_EQ(out, "run Initialize_pcxText()\nPress any key to continue, then q to quit(v0.6)\n");
    EXPECT_EQ(KeyWaiting(), 0) << "the key was read";
    EXPECT_EQ(BiosVideoMode(), 0x13) << "back in the graphics mode";
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(doubleBufferPixels[i], 0) << "nothing drawn";
}

// The real program without its glyph sheet, and without memory for it: the
// message, a key, then ShutDown with its credits and exit code 1.
TEST(GlyphFontRun, MissingSheetOrNoMemoryEndsThroughShutDown)
{
    DataCopy dirFolder("nosheet");
    std::string dir = dirFolder.Path();
    ASSERT_FALSE(dir.empty());
    showrun::Run reference = showrun::RunShow(dir);
    size_t creditsStart = reference.Flips().size() - 990 - 448;

    struct Case {
        const char *what;
        bool removeSheet;
        std::vector<std::string> env;
        std::string message;
    } cases[] = {
        {"missing", true, {}, "quik12b.dat not found\nPress any key to continue\n"},
        {"no memory", false, {"TESSALY_FAIL_ALLOC=11"}, "not enought mem for quik12b.dat\nPress any key to quit\n"},
    };
    for (const Case &c : cases) {
        DataCopy runDirFolder("sheetrun");
        std::string runDir = runDirFolder.Path();
        if (c.removeSheet) std::remove((runDir + "/quik12b.dat").c_str());
        showrun::Run run = showrun::RunShow(runDir, c.env);
        EXPECT_EQ(run.exitCode, 1) << c.what;
        size_t at = run.out.find(c.message);
        ASSERT_NE(at, std::string::npos) << c.what << ":\n" << run.out;
        EXPECT_NE(run.out.find("Music...Keltor / Grimhold\n", at), std::string::npos) << c.what;
        EXPECT_EQ(run.Flips().size(), creditsStart) << c.what << ": no frame of the credits";
        // Text mode for the message, then ShutDown's own switch.
        int textModes = 0;
        for (const showrun::Event &e : run.trace) textModes += e.kind == "mode" && e.rest == "03";
        EXPECT_EQ(textModes, 2) << c.what;
    }
}

// A glyph whose frame image cannot be had stays empty, and the show goes on:
// "V" (glyph 54) takes requests 12 + 2 x 54 = 120 (background) and 121
// (frame); only the screens whose lines hold a "V" change.
TEST(GlyphFontRun, AGlyphWithoutItsImageDrawsNothing)
{
    DataCopy dirFolder("noglyph");
    std::string dir = dirFolder.Path();
    ASSERT_FALSE(dir.empty());
    showrun::Run reference = showrun::RunShow(dir);
    showrun::Run noFrame = showrun::RunShow(dir, {"TESSALY_FAIL_ALLOC=121"});
    showrun::Run noBackground = showrun::RunShow(dir, {"TESSALY_FAIL_ALLOC=120"});
    EXPECT_EQ(noFrame.exitCode, 1);
    EXPECT_EQ(noBackground.exitCode, 1);

    auto flips = reference.Flips(), changed = noFrame.Flips(), same = noBackground.Flips();
    ASSERT_EQ(changed.size(), flips.size());
    ASSERT_EQ(same.size(), flips.size());
    size_t first = flips.size() - 990 - 448;   // flip of the credits' frame 1 is first + 1
    for (size_t i = 0; i < flips.size(); ++i) {
        size_t frame = i + 1 - first;   // phase 1 frame number, where it is one
        bool holdsV = i + 1 > first && frame <= 274;
        if (holdsV) EXPECT_NE(changed[i]->screen, flips[i]->screen) << "credits frame " << frame;
        else EXPECT_EQ(changed[i]->screen, flips[i]->screen) << "flip " << i + 1;
        EXPECT_EQ(same[i]->screen, flips[i]->screen) << "the background block is never used";
    }
}
