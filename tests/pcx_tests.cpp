// The PCX picture loader: decoding, malformed files, the palette, and the
// failure paths of LoadPictureInto in the real program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "platform/dac.h"
#include "platform/trace.h"
#include "tests/show_run.h"
#include "tools/common/pcx_writer.h"

namespace {
constexpr int guardBytes = 64;
// The value differs from the 0x33 prefill, the 0x0C marker and the run colours 0x2A and 0xFF that
// reach the end of the block, so a stray write of one of them changes a guard byte.
constexpr uint8_t guard = 0x5A;

// A PcxPicture whose ScreenBuffer has guard bytes after its 64,001 bytes,
// so that a write past the block shows.
struct GuardedPicture {
    PcxPicture picture;
    // picture.screenBuffer points into this vector. A copied GuardedPicture would still point at
    // the first one's block, so the tests build it in place and pass &g.picture.
    std::vector<uint8_t> block;

    GuardedPicture() : block(screenBufferBytes + guardBytes, guard)
    {
        // This fill also covers the screenBuffer pointer, so the pointer has to be set after it.
        // The 0x33 pattern lets a test tell a field the loader wrote from one it left alone.
        std::memset(&picture, 0x33, sizeof picture);
        picture.screenBuffer = block.data();
        std::memset(block.data(), 0x33, screenBufferBytes);
    }
    uint8_t Pixel(int at) const { return block[static_cast<size_t>(at)]; }
    bool GuardIntact() const
    {
        for (int i = screenBufferBytes; i < screenBufferBytes + guardBytes; ++i) {
            if (block[static_cast<size_t>(i)] != guard) return false;
        }
        return true;
    }
};

std::string WriteFile(const std::string &dir, const char *name, const std::vector<uint8_t> &bytes)
{
    std::string path = dir + "/" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    // An empty vector still leaves a file of length zero, because fopen with "wb" has created it;
    // the "empty" case depends on that.
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// A header of 128 recognisable bytes.
std::vector<uint8_t> Header()
{
    std::vector<uint8_t> bytes(128);
    // The values run from 1 to 128, so no header byte equals the 0xFF expected past the end of a
    // short file.
    for (int i = 0; i < 128; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// Runs of 63 pixels of colour `v` until `count` positions are covered
// (a shorter last run).
void AppendFill(std::vector<uint8_t> *bytes, int count, uint8_t v)
{
    while (count > 0) {
        // A run byte is 0xC0 plus a count in its low six bits, so 63 (0xFF) is the longest run.
        // For 64,001 positions this writes 1,015 full runs, 63,945 pixels, and a last run of 56 as
        // 0xF8.
        int n = count > 63 ? 63 : count;
        bytes->push_back(static_cast<uint8_t>(0xC0 + n));
        bytes->push_back(v);
        count -= n;
    }
}

// The palette marker and a palette whose entry i is (i, 255 - i, 4i).
void AppendPalette(std::vector<uint8_t> *bytes)
{
    bytes->push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        bytes->push_back(static_cast<uint8_t>(i));
        bytes->push_back(static_cast<uint8_t>(255 - i));
        // The cast keeps the low eight bits, so blue wraps to 0 at entry 64. The tests that
        // compare blue therefore mask 4 * i with 255 before shifting.
        bytes->push_back(static_cast<uint8_t>(4 * i));
    }
}

class PcxLoad : public testing::Test {
protected:
    // Members are initialised in the order declared, so folder_ has to stay above dir, which is
    // built from its path.
    ScratchFolder folder_{"pcx"};
    std::string dir = folder_.Path();
};
}  // namespace

TEST_F(PcxLoad, DecodesLiteralsRunsAndEmptyRuns)
{
    // 05, a run of 3 sevens, an empty run swallowing 09, a literal 80, and a
    // run of one D0; the rest colour 1.
    std::vector<uint8_t> file = Header();
    // The bytes cover 1 + 3 + 0 + 1 + 1 = 6 positions. 0x80 is a literal because its top two bits
    // are not both set; 0xD0 has both set and can only be stored as the value of a run.
    for (int b : {0x05, 0xC3, 0x07, 0xC0, 0x09, 0x80, 0xC1, 0xD0}) file.push_back(static_cast<uint8_t>(b));
    // Filling to exactly 64,000 leaves one position open, and the decoder takes the marker that
    // follows as a literal for it.
    AppendFill(&file, 64000 - 6, 1);
    AppendPalette(&file);
    GuardedPicture g;
    LoadPcx(WriteFile(dir, "cases.pcx", file).c_str(), &g.picture, 0);

    const uint8_t expected[] = {5, 7, 7, 7, 128, 0xD0, 1};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g.Pixel(i), expected[i]) << "position " << i;
    EXPECT_EQ(g.Pixel(63999), 1);
    EXPECT_EQ(g.Pixel(64000), 0x0C) << "the palette marker is the 64,001st byte";
    for (int i = 0; i < 128; ++i) ASSERT_EQ(g.picture.header[i], i + 1);
    EXPECT_TRUE(g.GuardIntact());
}

TEST_F(PcxLoad, PaletteIsTheLast768BytesShiftedRightByTwo)
{
    std::vector<uint8_t> file = Header();
    // With 64,001 positions filled the decoding ends before the filler bytes, so the palette can
    // only be found by counting back from the end of the file.
    AppendFill(&file, 64001, 3);
    // Bytes between the pixels and the palette are not read as either.
    for (int i = 0; i < 40; ++i) file.push_back(0xEE);
    AppendPalette(&file);
    // Entry 9 starts 27 bytes into the palette. Its new values check the shift at the edges: 255
    // becomes 63, 128 becomes 32 and 3 becomes 0.
    file[file.size() - 768 + 3 * 9 + 0] = 255;
    file[file.size() - 768 + 3 * 9 + 1] = 128;
    file[file.size() - 768 + 3 * 9 + 2] = 3;
    GuardedPicture g;
    LoadPcx(WriteFile(dir, "palette.pcx", file).c_str(), &g.picture, 0);

    EXPECT_EQ(g.picture.palette[9].red, 63);
    EXPECT_EQ(g.picture.palette[9].green, 32);
    EXPECT_EQ(g.picture.palette[9].blue, 0);
    // The loop starts after entry 9, which no longer follows the formula.
    for (int i = 10; i < 256; ++i) {
        ASSERT_EQ(g.picture.palette[i].red, i >> 2);
        ASSERT_EQ(g.picture.palette[i].green, (255 - i) >> 2);
        ASSERT_EQ(g.picture.palette[i].blue, ((4 * i) & 255) >> 2);
    }
    EXPECT_EQ(g.Pixel(64000), 3);
}

TEST_F(PcxLoad, RunCrossingTheLastPositionIsCutThere)
{
    std::vector<uint8_t> file = Header();
    AppendFill(&file, 63990, 1);
    // Uncut, the run would cover 63,990 to 64,052. Only 11 positions are left in the block, so the
    // other 52 pixels would land on the guard bytes.
    file.push_back(0xFF);   // a run of 63 from position 63,990
    file.push_back(0x2A);
    file.push_back(0x77);   // never read: the decoding has ended
    AppendPalette(&file);
    GuardedPicture g;
    LoadPcx(WriteFile(dir, "cut.pcx", file).c_str(), &g.picture, 0);

    EXPECT_EQ(g.Pixel(63989), 1);
    for (int i = 63990; i <= 64000; ++i) EXPECT_EQ(g.Pixel(i), 0x2A) << "position " << i;
    EXPECT_TRUE(g.GuardIntact());
    // Entry 1 is (1, 254, 4) in the file. Finding it intact shows that neither the cut run nor the
    // extra byte moves the place the palette is read from.
    EXPECT_EQ(g.picture.palette[1].red, 0);
    EXPECT_EQ(g.picture.palette[1].green, 254 >> 2);
}

TEST_F(PcxLoad, SetPaletteLoadsTheDacOnlyWhenAsked)
{
    std::vector<uint8_t> file = Header();
    AppendFill(&file, 64001, 0);
    AppendPalette(&file);
    std::string path = WriteFile(dir, "dac.pcx", file);
    PaletteEntry grey = {20, 21, 22};
    for (int16_t i = 0; i < 256; ++i) SetPaletteEntry(i, &grey);

    GuardedPicture g;
    LoadPcx(path.c_str(), &g.picture, 0);
    // Steps of three look at the red byte of each entry, which the grey fill set to 20.
    for (int i = 0; i < 768; i += 3) ASSERT_EQ(DacBytes()[i], 20) << "set palette 0 keeps the DAC";

    LoadPcx(path.c_str(), &g.picture, 1);
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(DacBytes()[3 * i + 0], i >> 2);
        ASSERT_EQ(DacBytes()[3 * i + 1], (255 - i) >> 2);
        ASSERT_EQ(DacBytes()[3 * i + 2], ((4 * i) & 255) >> 2);
    }
}

// Files that end early: every byte past the end reads as FFh, so the rest of
// the picture is colour 255; nothing is written past the block.
struct ShortFile {
    const char *name;
    std::vector<uint8_t> bytes;
    int firstFF;          // first position that must read 255
    int headerBytesKept;  // header bytes that come from the file
    bool paletteAllFF;    // file shorter than 768 bytes
};

// The parameter is an index into ShortFiles(), not the case itself.
class PcxShortFile : public PcxLoad, public testing::WithParamInterface<int> {};

std::vector<ShortFile> ShortFiles()
{
    std::vector<ShortFile> cases;
    cases.push_back({"empty", {}, 0, 0, true});
    std::vector<uint8_t> partHeader = Header();
    partHeader.resize(50);
    cases.push_back({"part of a header", partHeader, 0, 50, true});
    cases.push_back({"header only", Header(), 0, 128, true});
    std::vector<uint8_t> few = Header();
    // The values stay below 100, so each byte is a literal and fills one position; firstFF is then
    // simply the number of bytes after the header. This file has 428 bytes, too few for a palette.
    for (int i = 0; i < 300; ++i) few.push_back(static_cast<uint8_t>(i % 100));
    cases.push_back({"shorter than 768", few, 300, 128, true});
    std::vector<uint8_t> longer = Header();
    // 128 + 700 = 828 bytes, enough to step back 768 from the end although the picture is
    // incomplete.
    for (int i = 0; i < 700; ++i) longer.push_back(static_cast<uint8_t>(i % 100));
    cases.push_back({"ends early, 768 or more", longer, 700, 128, false});
    std::vector<uint8_t> halfRun = Header();
    for (int i = 0; i < 800; ++i) halfRun.push_back(static_cast<uint8_t>(i % 100));
    // The run of 5 takes 0xFF as its value, so position 800 is already 255. After that 0xFF serves
    // as both run byte and value, giving runs of 63 pixels of colour 255 until the block is full.
    halfRun.push_back(0xC5);   // a run whose value byte is past the end
    cases.push_back({"run cut by the end", halfRun, 800, 128, false});
    return cases;
}

TEST_P(PcxShortFile, ReadsFFFromTheEndOn)
{
    // The case is copied because the vector is a temporary; a reference to its element would
    // dangle after this statement.
    ShortFile c = ShortFiles()[static_cast<size_t>(GetParam())];
    GuardedPicture g;
    LoadPcx(WriteFile(dir, "short.pcx", c.bytes).c_str(), &g.picture, 0);
    for (int i = 0; i < 128; ++i) {
        ASSERT_EQ(g.picture.header[i], i < c.headerBytesKept ? i + 1 : 0xFF) << c.name << " header " << i;
    }
    for (int i = 0; i < c.firstFF; ++i) ASSERT_EQ(g.Pixel(i), (i % 100)) << c.name << " position " << i;
    for (int i = c.firstFF; i <= 64000; ++i) ASSERT_EQ(g.Pixel(i), 0xFF) << c.name << " position " << i;
    EXPECT_TRUE(g.GuardIntact()) << c.name;
    // A component of 0xFF shifted right by two is 63, which also differs from the prefill of 0x33,
    // or 51.
    if (c.paletteAllFF) {
        for (const PaletteEntry &e : g.picture.palette) {
            ASSERT_EQ(e.red, 63);
            ASSERT_EQ(e.green, 63);
            ASSERT_EQ(e.blue, 63);
        }
    } else {
        // The last 768 bytes of the file, whatever they are.
        const std::vector<uint8_t> &b = c.bytes;
        // The subtraction cannot wrap, since these cases have 828 and 929 bytes. In the first the
        // palette starts at byte 60, inside the header: the byte there is 61, so entry 0 has red
        // 15.
        size_t at = b.size() - 768;
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(g.picture.palette[i].red, b[at + static_cast<size_t>(3 * i)] >> 2) << c.name;
            ASSERT_EQ(g.picture.palette[i].blue, b[at + static_cast<size_t>(3 * i + 2)] >> 2) << c.name;
        }
    }
}

// The upper bound is exclusive, giving indexes 0 to 5. It has to match the number of cases in
// ShortFiles(): a larger one reads past the vector, a smaller one skips cases.
INSTANTIATE_TEST_SUITE_P(Malformed, PcxShortFile, testing::Range(0, 6));

TEST_F(PcxLoad, AFileThatCannotBeOpenedChangesNothing)
{
    GuardedPicture g;
    PaletteEntry blue = {1, 2, 60};
    for (int16_t i = 0; i < 256; ++i) SetPaletteEntry(i, &blue);
    // The copy holds the screenBuffer pointer but not the pixels behind it, so the block is
    // checked separately below.
    PcxPicture before = g.picture;
    // The palette flag is 1 here, so an unchanged DAC comes from the failed open and not from the
    // flag.
    LoadPcx((dir + "/vanished.pcx").c_str(), &g.picture, 1);
    EXPECT_EQ(std::memcmp(&before, &g.picture, sizeof before), 0);
    for (int i = 0; i < screenBufferBytes; ++i) ASSERT_EQ(g.Pixel(i), 0x33);
    EXPECT_EQ(DacBytes()[2], 60);
}

TEST_F(PcxLoad, WrittenPictureReadsBackWithItsPalette)
{
    std::vector<uint8_t> pixels(64000);
    // Each row has eight bands of 40 equal pixels, which gives the encoder runs to write. From row
    // 64 on the values reach 0xC0, where a plain literal would be read back as a run.
    for (int i = 0; i < 64000; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>((i / 320) * 3 + (i % 320) / 40);
    uint8_t palette6[768];
    for (int i = 0; i < 768; ++i) palette6[i] = static_cast<uint8_t>((i * 7) & 63);
    GuardedPicture g;
    LoadPcx(WriteFile(dir, "written.pcx", EncodePcx(pixels.data(), palette6)).c_str(), &g.picture, 0);
    EXPECT_EQ(std::memcmp(g.block.data(), pixels.data(), 64000), 0);
    EXPECT_EQ(g.Pixel(64000), 0x0C);
    for (int i = 0; i < 256; ++i) {
        // The loader shifts right by two, so the six-bit values come back only if the encoder
        // stored them scaled up to eight bits.
        ASSERT_EQ(g.picture.palette[i].red, palette6[3 * i]);
        ASSERT_EQ(g.picture.palette[i].green, palette6[3 * i + 1]);
        ASSERT_EQ(g.picture.palette[i].blue, palette6[3 * i + 2]);
    }
}

TEST_F(PcxLoad, LoadPictureIntoCopies64000PixelsAndSetsTheDac)
{
    std::vector<uint8_t> pixels(64000);
    for (int i = 0; i < 64000; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint8_t>(i % 251);
    uint8_t palette6[768];
    for (int i = 0; i < 768; ++i) palette6[i] = static_cast<uint8_t>(63 - (i % 64));
    std::string path = WriteFile(dir, "into.pcx", EncodePcx(pixels.data(), palette6));

    // The loader decodes 64,001 bytes, but the caller's block is only 64,000 long. Copying one too
    // many would put the marker 0x0C over the first guard byte.
    std::vector<uint8_t> destination(64000 + guardBytes, guard);
    LoadPictureInto(path.c_str(), destination.data());
    EXPECT_EQ(std::memcmp(destination.data(), pixels.data(), 64000), 0);
    for (int i = 64000; i < 64000 + guardBytes; ++i) ASSERT_EQ(destination[static_cast<size_t>(i)], guard) << "the marker stays behind";
    EXPECT_EQ(std::memcmp(DacBytes(), palette6, 768), 0);
}

// The real program on a data directory without the picture, and without
// memory for it.
TEST(PictureLoaderRun, MissingPictureEndsWithItsMessageAndCode1)
{
    DataCopy dirFolder("nopicture");
    std::string dir = dirFolder.Path();
    ASSERT_FALSE(dir.empty());
    std::remove((dir + "/green_ic.dat").c_str());
    showrun::Run run = showrun::RunShow(dir);
    EXPECT_EQ(run.exitCode, 1);
    const std::string tail = "green_ic.dat not found\nPress any key to exit\n";
    // Without this check a shorter output would make the unsigned subtraction below wrap, and
    // substr would throw.
    ASSERT_GE(run.out.size(), tail.size());
    EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail) << "and no exit credits after it";
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back().kind, "mode");
    EXPECT_EQ(run.trace.back().rest, "03");
}

TEST(PictureLoaderRun, NoMemoryForThePictureEndsSilentlyWithCode2)
{
    DataCopy dirFolder("picturemem");
    std::string dir = dirFolder.Path();
    ASSERT_FALSE(dir.empty());
    // The undisturbed run supplies the total number of flips, so each case states only how many
    // are missing from its end.
    showrun::Run reference = showrun::RunShow(dir);
    // Request 3 is the first picture pulse's ScreenBuffer, 204 the credits'
    // last picture (the ScratchBuffer's, after the 990 frames of lines).
    struct Case {
        int request;
        size_t flipsLost;
    } cases[] = {{3, 8 + 990 + 448}, {204, 448}};
    // A failure at request 204 loses the last 448 flips; one at request 3 also loses the 998
    // before them, 1,446 in total.
    for (const Case &c : cases) {
        showrun::Run run = showrun::RunShow(dir, {"TESSALY_FAIL_ALLOC=" + std::to_string(c.request)});
        EXPECT_EQ(run.exitCode, 2) << c.request;
        EXPECT_EQ(run.out.find("Code....Tobrenn"), std::string::npos) << c.request;
        EXPECT_EQ(run.out.find("not found"), std::string::npos) << c.request;
        EXPECT_EQ(run.Flips().size(), reference.Flips().size() - c.flipsLost) << c.request;
        ASSERT_FALSE(run.trace.empty());
        EXPECT_NE(run.trace.back().kind, "mode") << "the display mode stays as it is";
    }
}

// With the music playing, both ends of the picture loader stop it first.
TEST(PictureLoaderRun, BothEndsStopTheMusic)
{
    DataCopy dirFolder("picturemusic");
    std::string dir = dirFolder.Path();
    ASSERT_FALSE(dir.empty());
    // Two copies are needed because one loses its picture file, while the no-memory case must
    // still find it.
    DataCopy missingDirFolder("picturemusic");
    std::string missingDir = missingDirFolder.Path();
    std::remove((missingDir + "/green_ic.dat").c_str());
    struct Case {
        const char *what;
        std::string dir;
        std::vector<std::string> env;
        int exitCode;
    } cases[] = {
        {"missing", missingDir, {"BLASTER=A220 I5 D1"}, 1},
        {"no memory", dir, {"BLASTER=A220 I5 D1", "TESSALY_FAIL_ALLOC=3"}, 2},
    };
    for (const Case &c : cases) {
        showrun::Run run = showrun::RunShow(c.dir, c.env);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
        std::vector<std::string> engine;
        for (const showrun::Event &e : run.trace) {
            if (e.kind == "engine") engine.push_back(e.rest);
        }
        // This has to hold before the last four elements are taken with end() - 4.
        ASSERT_GE(engine.size(), 4u) << c.what;
        EXPECT_EQ(engine.front(), "LoadDriver SB16.MSE") << c.what;
        const std::vector<std::string> stop = {"StopMusic", "StopOutput", "FreeModule", "UnloadDriver"};
        // Only engine events were collected, so the four steps must be the last of their kind and
        // in this order; the check on run.trace.back() then shows that no other event follows
        // them.
        EXPECT_EQ(std::vector<std::string>(engine.end() - 4, engine.end()), stop) << c.what;
        EXPECT_EQ(run.trace.back().kind, "engine") << c.what << ": the music stops last";
    }
}
