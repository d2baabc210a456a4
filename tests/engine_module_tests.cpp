// The music engine's module loading: each condition and its result code, and
// the ModuleHeader it fills.
#include "sound/engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "sound/engine/gdm_format.h"
#include "tests/test_files.h"
#include "tools/common/gdm_writer.h"

namespace {
// A module with one looped sample and `channels` channels, a note on each.
GdmModule Module(int channels)
{
    GdmModule m = EmptyGdmModule();
    m.title = "fixture";
    m.musician = "tests";
    m.tempo = 5;
    m.bpm = 130;
    m.masterVolume = 50;
    // Keeps the values within 0 to 15, so channel 16 starts again at 0. The channels left out keep
    // what EmptyGdmModule gives them, and the loaded table must show those as 255.
    for (int c = 0; c < channels; ++c) m.panning[c] = static_cast<uint8_t>(c % 16);
    // The one pattern is played twice, which the expected song length and the order count of 2
    // rest on.
    m.orders = {0, 0};
    m.patterns.resize(1);
    GdmSample s;
    s.loop = true;
    s.loopEnd = 32;
    // One full sine cycle in 32 frames, so the loop from end to start joins smoothly.
    for (int i = 0; i < 32; ++i) s.frames.push_back(static_cast<int16_t>(10000 * std::sin(i * 2 * M_PI / 32)));
    // Two samples, so that the cases can damage the second header while the first stays good.
    m.samples = {s, s};
    for (int c = 0; c < channels; ++c) {
        m.patterns[0].cells[0][c].note = GdmNote(4, c % 12);
        m.patterns[0].cells[0][c].sample = 1;
    }
    return m;
}

std::vector<uint8_t> Bytes(const GdmModule &m)
{
    std::vector<uint8_t> bytes;
    std::string error;
    // The writer's own message is shown on failure, since a fixture that was not written would
    // make the load results misleading.
    EXPECT_TRUE(WriteGdm(m, &bytes, &error)) << error;
    return bytes;
}

uint32_t Long(const std::vector<uint8_t> &b, size_t at)
{
    // The top byte is widened before its shift, because a value of 0x80 or more shifted by 24 does
    // not fit in an int.
    return static_cast<uint32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16)) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

void SetLong(std::vector<uint8_t> *b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) (*b)[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A ProTracker module: `tag` M.K. (4 channels) or 8CHN, one empty pattern.
std::vector<uint8_t> ProTracker(const char *tag, int channels)
{
    // 1084 bytes come before the pattern, then 64 rows of 4 bytes a channel: 1084 + 1024 = 2108
    // bytes for 4 channels. The tag fills the last four bytes before the pattern.
    std::vector<uint8_t> b(static_cast<size_t>(1084 + 64 * 4 * channels), 0);
    std::memcpy(b.data(), "pt fixture", 10);
    b[950] = 1;   // song length
    b[951] = 127;
    std::memcpy(b.data() + 1080, tag, 4);
    return b;
}

class ModuleLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // A driver has to be loaded first: without one, EngineLoadModule leaves the flag and the
        // header untouched.
        int16_t port = 0x220, irq = 5, dma = 1;
        ASSERT_EQ(EngineLoadDriver((std::string(TESSALY_DATA_DIR) + "/SB16.MSE").c_str(), 0, 45, 4096, &port, &irq,
                                   &dma),
                  0);
    }
    void TearDown() override
    {
        EngineUnloadDriver();
    }
    // Loads `bytes` from a file, starting at `position`. Returns the flag word.
    uint16_t Load(const std::vector<uint8_t> &bytes, uint32_t position = 0)
    {
        std::string path = dir + "/module";
        WriteWholeFile(path, bytes);
        FILE *file = std::fopen(path.c_str(), "rb");
        EXPECT_NE(file, nullptr);
        uint16_t flag = 0;
        // Filled before every load, so a test can tell a header left alone from one that was
        // written, even with zeros.
        std::memset(header.bytes, 0xAB, sizeof header.bytes);
        EngineLoadModule(file, position, &flag, &header);
        std::fclose(file);
        return flag;
    }
    int UsedChannels() const
    {
        int n = 0;
        // 255 marks an unused channel; each comparison adds 0 or 1. The count means something only
        // after a good load, as the 0xAB fill would count as used.
        for (int c = 0; c < moduleChannelCount; ++c) n += header.bytes[moduleChannelTable + c] != 255;
        return n;
    }
    DataCopy folder_;
    std::string dir = folder_.Path();
    ModuleHeader header;
};

struct ModuleCase {
    const char *what;
    std::function<void(std::vector<uint8_t> *)> spoil;
    uint16_t result;
};
}  // namespace

TEST_F(ModuleLoad, EachConditionHasItsCode)
{
    // 2 means that no module was recognised, 3 a GDM with a wrong ID, version or end-of-text mark,
    // 1 a damaged or unusable module, and 5 packed samples. The packed flag is set in the second
    // sample header, so a loader that looked at the first alone would fail the case.
    const ModuleCase cases[] = {
        {"a good module", [](std::vector<uint8_t> *) {}, 0},
        {"an empty file", [](std::vector<uint8_t> *b) { b->clear(); }, 2},
        {"a text file",
         [](std::vector<uint8_t> *b) {
             // 100 lines of 44 bytes make 4400, longer than a ProTracker header, so shortness
             // alone is not the reason for refusal.
             std::string text;
             for (int i = 0; i < 100; ++i) text += "This is not a module, only a line of text.\r\n";
             b->assign(text.begin(), text.end());
         },
         2},
        {"noise",
         [](std::vector<uint8_t> *b) {
             // A fixed seed gives the same noise on every run. The top byte is taken because the
             // low bits of such a generator repeat after a short period.
             uint32_t x = 12345;
             for (uint8_t &v : *b) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
         },
         2},
        {"the format ID not GMFS", [](std::vector<uint8_t> *b) { (*b)[gdmFormatIdOffset + 3] = 'X'; }, 3},
        {"format version 2.0", [](std::vector<uint8_t> *b) { (*b)[gdmFormatVersionOffset] = 2; }, 3},
        {"format version 1.1", [](std::vector<uint8_t> *b) { (*b)[gdmFormatVersionOffset + 1] = 1; }, 3},
        {"the end-of-text bytes wrong", [](std::vector<uint8_t> *b) { (*b)[gdmEofOffset] = 10; }, 3},
        {"a header cut short", [](std::vector<uint8_t> *b) { b->resize(100); }, 1},
        {"a panning value of 17", [](std::vector<uint8_t> *b) { (*b)[gdmPanMapOffset + 1] = 17; }, 1},
        {"the order list past the end",
         [](std::vector<uint8_t> *b) { SetLong(b, gdmOrderOffsetField, static_cast<uint32_t>(b->size() - 1)); }, 1},
        {"sample headers cut",
         [](std::vector<uint8_t> *b) { b->resize(Long(*b, gdmSampleHeaderOffsetField) + gdmSampleBytes + 10); }, 1},
        {"sample data cut", [](std::vector<uint8_t> *b) { b->pop_back(); }, 1},
        {"a pattern length of 1",
         [](std::vector<uint8_t> *b) {
             // The pattern opens with its length, low byte first. A length of 1 is less than the
             // two bytes of the length word itself.
             uint32_t at = Long(*b, gdmPatternOffsetField);
             (*b)[at] = 1;
             (*b)[at + 1] = 0;
         },
         1},
        {"a pattern running past the end",
         [](std::vector<uint8_t> *b) {
             // A length of 65535 reaches far beyond the end of this small fixture.
             uint32_t at = Long(*b, gdmPatternOffsetField);
             (*b)[at] = 0xFF;
             (*b)[at + 1] = 0xFF;
         },
         1},
        {"an original format the player does not know",
         [](std::vector<uint8_t> *b) { (*b)[gdmOriginalFormatOffset] = 0; }, 1},
        {"first channel unused, second used", [](std::vector<uint8_t> *b) { (*b)[gdmPanMapOffset] = 255; }, 1},
        {"packed sample data",
         [](std::vector<uint8_t> *b) {
             (*b)[Long(*b, gdmSampleHeaderOffsetField) + gdmSampleBytes + gdmSampleFlagsField] |= gdmSampleFlagPacked;
         },
         5},
    };
    for (const ModuleCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = Bytes(Module(4));
        c.spoil(&bytes);
        // Nothing is freed between cases, so the damaged modules are loaded after the good one of
        // the first case.
        uint16_t result = Load(bytes);
        EXPECT_EQ(result, c.result);
        // A failed load leaves the header as it was.
        if (result != 0) {
            EXPECT_EQ(header.bytes[moduleChannelTable], 0xAB);
        }
    }
}

TEST_F(ModuleLoad, AGdmFillsTheHeaderFromItsOwn)
{
    std::vector<uint8_t> bytes = Bytes(Module(4));
    ASSERT_EQ(Load(bytes), 0);
    const uint8_t *h = header.bytes;
    EXPECT_EQ(h[0], 1);
    EXPECT_STREQ(reinterpret_cast<const char *>(h + 1), "fixture");
    EXPECT_STREQ(reinterpret_cast<const char *>(h + 33), "tests");
    // Three characters are compared by length, so the test does not depend on a terminator after
    // them.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(h + 65), 3), "gdm");
    // Compares the whole table, so the unused channels must be carried over as well as the four
    // used ones.
    EXPECT_EQ(0, std::memcmp(h + moduleChannelTable, bytes.data() + gdmPanMapOffset, moduleChannelCount));
    EXPECT_EQ(UsedChannels(), 4);
    EXPECT_EQ(h[69] | (h[70] << 8), 2);   // orders
    EXPECT_EQ(h[71] | (h[72] << 8), 1);   // patterns
    EXPECT_EQ(h[73] | (h[74] << 8), 2);   // samples
    EXPECT_EQ(h[77], 5);
    EXPECT_EQ(h[78], 130);
    EXPECT_EQ(h[79], 50);
    EXPECT_EQ(h[80] | (h[81] << 8), 4);
    // Two patterns of 64 rows at 5 ticks a row, 130 beats a minute.
    uint32_t ms = h[114] | (h[115] << 8) | (h[116] << 16) | (h[117] << 24);
    // A tick lasts 2500 / 130 = 19.23 ms, and 2 * 64 * 5 = 640 ticks make about 12308 ms. The
    // tolerance of 20 is roughly one tick.
    EXPECT_NEAR(ms, 2 * 64 * 5 * 2500.0 / 130, 20);
    EXPECT_EQ(h[118] | (h[119] << 8) | (h[120] << 16) | (h[121] << 24), static_cast<int>(bytes.size()));
    // These bytes held 0xAB before the load, so the zeros show that the load cleared them.
    for (int i = 122; i < 164; ++i) EXPECT_EQ(h[i], 0) << i;
}

TEST_F(ModuleLoad, TheChannelTableCountsWhatTheModuleUses)
{
    struct {
        int channels;
    } cases[] = {{1}, {4}, {17}, {32}, {0}};
    // 17 goes one past the point where the fixture's panning values wrap, and 0 shows that a
    // module using no channels still loads.
    for (auto c : cases) {
        SCOPED_TRACE(c.channels);
        ASSERT_EQ(Load(Bytes(Module(c.channels))), 0);
        EXPECT_EQ(UsedChannels(), c.channels);
    }
}

TEST_F(ModuleLoad, OtherFormatsUseTheFirstChannels)
{
    ASSERT_EQ(Load(ProTracker("M.K.", 4)), 0);
    EXPECT_EQ(header.bytes[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(header.bytes + 65), 3), "mod");
    EXPECT_STREQ(reinterpret_cast<const char *>(header.bytes + 1), "pt fixture");
    // The first four channels all get 8, and the rest must be marked unused.
    for (int c = 0; c < moduleChannelCount; ++c) EXPECT_EQ(header.bytes[moduleChannelTable + c], c < 4 ? 8 : 255);
    ASSERT_EQ(Load(ProTracker("8CHN", 8)), 0);
    EXPECT_EQ(UsedChannels(), 8);
    EXPECT_EQ(header.bytes[moduleChannelTable + 7], 8);
}

TEST_F(ModuleLoad, IsReadFromItsPosition)
{
    std::vector<uint8_t> module = Bytes(Module(6));
    std::vector<uint8_t> bytes(500 + module.size(), 0x55);
    std::copy(module.begin(), module.end(), bytes.begin() + 500);
    // At position 0 the engine meets only the 0x55 filler, which is no module.
    EXPECT_EQ(Load(bytes, 0), 2);
    ASSERT_EQ(Load(bytes, 500), 0);
    EXPECT_EQ(UsedChannels(), 6);
    // The size counts from the module's start, without the 500 bytes before it. Only the low 16
    // bits are compared, so the fixture must stay under 65536 bytes.
    EXPECT_EQ(header.bytes[118] | (header.bytes[119] << 8), static_cast<int>(module.size()));
}

TEST_F(ModuleLoad, ALoadReplacesTheModuleHeld)
{
    ASSERT_EQ(Load(Bytes(Module(4))), 0);
    // Loaded with no free in between: the count must be 9, with nothing left of the first module's
    // 4.
    ASSERT_EQ(Load(Bytes(Module(9))), 0);
    EXPECT_EQ(UsedChannels(), 9);
    EngineFreeModule();
    // The second free finds no module held and must do nothing.
    EngineFreeModule();
}
