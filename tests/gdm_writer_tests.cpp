// The module writer, checked by loading what it writes into the module player.
#include "tools/common/gdm_writer.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <cstring>
#include <string>

#include "tests/gdm_modules.h"

namespace {
// Owns one player module for the length of a scope, so the module is destroyed even when a failed
// ASSERT leaves the test early. A refused load leaves the pointer null, which the destructor
// skips. Tests pass it by address, since a copy would destroy the same module twice.
struct Loaded {
    openmpt_module *module = nullptr;
    ~Loaded()
    {
        if (module) openmpt_module_destroy(module);
    }
};

// Hands the module back through `out` because ASSERT_NE can only be used in a function that
// returns void.
void Load(const std::vector<uint8_t> &bytes, Loaded *out)
{
    int error = 0;
    out->module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                     nullptr, &error, nullptr, nullptr);
    ASSERT_NE(out->module, nullptr) << "the player refused the module, error " << error;
}

std::string Meta(openmpt_module *m, const char *key)
{
    // The player allocates the returned text for the caller, so it is copied before being
    // released; a null result reads as an empty string.
    const char *text = openmpt_module_get_metadata(m, key);
    std::string s = text ? text : "";
    openmpt_free_string(text);
    return s;
}

// A sine of period 32 frames and peak 16000. The lengths used here, 64 and 256, hold 2 and 8 whole
// periods, so a loop over all the frames joins without a jump. The loop end is exclusive, and the
// frames are 16-bit values even when the sample is to be written as 8-bit.
GdmSample Tone(int frames, bool sixteenBit, bool loop)
{
    GdmSample s;
    s.name = "tone";
    s.sixteenBit = sixteenBit;
    s.loop = loop;
    s.loopBegin = 0;
    s.loopEnd = static_cast<uint32_t>(frames);
    for (int i = 0; i < frames; ++i) s.frames.push_back(static_cast<int16_t>(16000 * std::sin(i * 2 * M_PI / 32)));
    return s;
}

// Mean absolute level of 0.1 s of output starting at `seconds`.
double LevelAt(openmpt_module *m, double seconds)
{
    // Rewinds and renders up to the wanted time instead of seeking there, so a note struck at row
    // 0 is in the state that real playing leaves it in. For 3.0 s that is 144000 frames, discarded
    // in 30 reads of 4800.
    openmpt_module_set_position_seconds(m, 0.0);
    std::vector<int16_t> buffer(2 * 4800);
    int skip = static_cast<int>(seconds * 48000);
    while (skip > 0) {
        int n = std::min(skip, 4800);
        openmpt_module_read_interleaved_stereo(m, 48000, static_cast<size_t>(n), buffer.data());
        skip -= n;
    }
    size_t got = openmpt_module_read_interleaved_stereo(m, 48000, 4800, buffer.data());
    double sum = 0;
    for (size_t i = 0; i < got * 2; ++i) sum += std::abs(buffer[i]);
    // `got` counts stereo frames, hence two values for each; nothing rendered counts as silence
    // and avoids a division by zero.
    return got ? sum / static_cast<double>(got * 2) : 0;
}
}  // namespace

TEST(GdmWriter, HeaderFieldsAndOrdersReachThePlayer)
{
    GdmModule m = EmptyGdmModule();
    m.title = "A title of exactly thirty-two ch";
    m.musician = "Somebody";
    // Gives pannings 0, 5, 10 and 15: four different values, so swapped map entries would show,
    // and the four channels the player must count.
    for (int c = 0; c < 4; ++c) m.panning[c] = static_cast<uint8_t>(c * 5);
    // Three orders over two patterns, not starting at 0, keep the order count and the pattern
    // count from being mistaken for each other.
    m.orders = {1, 0, 1};
    m.patterns.resize(2);
    m.samples.push_back(Tone(64, false, false));
    m.samples.push_back(Tone(64, true, false));
    m.samples[1].name = "second";
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteGdm(m, &bytes, &error)) << error;

    ASSERT_GE(bytes.size(), static_cast<size_t>(gdmHeaderSize));
    EXPECT_EQ(0, std::memcmp(bytes.data(), "GDM\xFE", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + 71, "GMFS", 4));
    EXPECT_EQ(0, std::memcmp(bytes.data() + gdmPanningMapOffset, m.panning, 32));

    Loaded l;
    Load(bytes, &l);
    EXPECT_EQ(Meta(l.module, "type"), "gdm");
    EXPECT_EQ(Meta(l.module, "title"), m.title);
    EXPECT_EQ(Meta(l.module, "artist"), "Somebody");
    EXPECT_EQ(openmpt_module_get_num_channels(l.module), 4);
    EXPECT_EQ(openmpt_module_get_num_patterns(l.module), 2);
    EXPECT_EQ(openmpt_module_get_num_samples(l.module), 2);
    ASSERT_EQ(openmpt_module_get_num_orders(l.module), 3);
    EXPECT_EQ(openmpt_module_get_order_pattern(l.module, 0), 1);
    EXPECT_EQ(openmpt_module_get_order_pattern(l.module, 1), 0);
    EXPECT_EQ(openmpt_module_get_order_pattern(l.module, 2), 1);
    const char *name = openmpt_module_get_sample_name(l.module, 1);
    EXPECT_STREQ(name, "second");
    openmpt_free_string(name);
}

TEST(GdmWriter, EveryChannelOfTheMapCounts)
{
    GdmModule m = OneNote(Tone(64, false, false));
    // Runs through every panning from 0 to 16 and wraps, so channel 17 has 0 again and channel 31
    // has 14. Only channel 0 holds a note, so the count of 32 must come from the map.
    for (int c = 0; c < 32; ++c) m.panning[c] = static_cast<uint8_t>(c % 17);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteGdm(m, &bytes, &error)) << error;
    Loaded l;
    Load(bytes, &l);
    EXPECT_EQ(openmpt_module_get_num_channels(l.module), 32);
}

TEST(GdmWriter, CellsKeepNoteSampleAndEffects)
{
    GdmModule m = EmptyGdmModule();
    for (int c = 0; c < 32; ++c) m.panning[c] = 8;
    m.orders = {0};
    m.patterns.resize(1);
    m.samples.push_back(Tone(64, false, true));
    m.samples.push_back(Tone(64, false, true));
    // Cells are indexed by row, then channel. This one leaves effect slot 1 empty between two used
    // slots; the one at row 63, channel 31 is the far corner of the pattern.
    GdmCell &a = m.patterns[0].cells[5][3];
    a.note = GdmNote(4, 1);
    a.sample = 2;
    a.effects[0] = {gdmSetVolume, 32};
    a.effects[2] = {gdmSetTempo, 140};
    GdmCell &b = m.patterns[0].cells[63][31];
    b.note = GdmNote(7, 11);
    b.sample = 1;
    // An effect alone in the second slot, without note or sample, must still be written.
    m.patterns[0].cells[10][0].effects[1] = {gdmSetSpeed, 3};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(WriteGdm(m, &bytes, &error)) << error;
    Loaded l;
    Load(bytes, &l);
    openmpt_module *p = l.module;
    // The player numbers octaves one higher: its C-5 is the sample's own rate.
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 5, 3, OPENMPT_MODULE_COMMAND_NOTE), 62);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 5, 3, OPENMPT_MODULE_COMMAND_INSTRUMENT), 2);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 5, 3, OPENMPT_MODULE_COMMAND_VOLUME), 32);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 5, 3, OPENMPT_MODULE_COMMAND_PARAMETER), 140);
    // The player's note is 1 + 12 + 12 x octave + semitone: octave 4, semitone 1 gives 62 above,
    // and octave 7, semitone 11 gives 108 here.
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 63, 31, OPENMPT_MODULE_COMMAND_NOTE),
              1 + 12 + 12 * 7 + 11);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 63, 31, OPENMPT_MODULE_COMMAND_INSTRUMENT), 1);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 10, 0, OPENMPT_MODULE_COMMAND_PARAMETER), 3);
    // Untouched cells stay empty.
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 5, 2, OPENMPT_MODULE_COMMAND_NOTE), 0);
    EXPECT_EQ(openmpt_module_get_pattern_row_channel_command(p, 0, 6, 3, OPENMPT_MODULE_COMMAND_NOTE), 0);
}

// A looped sample sounds on for as long as the note holds; a one-shot stops
// after its frames, in 8-bit and in 16-bit.
TEST(GdmWriter, SampleDataAndLoopsPlay)
{
    for (bool sixteenBit : {false, true}) {
        SCOPED_TRACE(sixteenBit ? "16-bit" : "8-bit");
        std::vector<uint8_t> looped, oneShot;
        std::string error;
        ASSERT_TRUE(WriteGdm(OneNote(Tone(256, sixteenBit, true)), &looped, &error)) << error;
        ASSERT_TRUE(WriteGdm(OneNote(Tone(256, sixteenBit, false)), &oneShot, &error)) << error;
        Loaded a, b;
        Load(looped, &a);
        Load(oneShot, &b);
        EXPECT_GT(LevelAt(a.module, 0.0), 500);
        EXPECT_GT(LevelAt(a.module, 3.0), 500);
        // The bound is lower than for the loop because the 256 frames can run out within the
        // window, and the silence after them pulls the mean down.
        EXPECT_GT(LevelAt(b.module, 0.0), 50);
        EXPECT_LT(LevelAt(b.module, 3.0), 1);
    }
}

TEST(GdmWriter, SampleDataIsUnsignedPcm)
{
    GdmSample s;
    s.frames = {-32768, 0, 32767, 256};
    for (bool sixteenBit : {false, true}) {
        s.sixteenBit = sixteenBit;
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(WriteGdm(OneNote(s), &bytes, &error)) << error;
        // The sample data ends the file, so the four frames are its last 8 bytes in 16-bit or last
        // 4 in 8-bit.
        std::vector<uint8_t> tail(bytes.end() - (sixteenBit ? 8 : 4), bytes.end());
        // Each frame is stored plus 32768, low byte first: 256 becomes 0x8100, written 00 81. The
        // 8-bit form keeps just the high byte, 81.
        if (sixteenBit) EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0x00, 0x81}));
        else EXPECT_EQ(tail, (std::vector<uint8_t>{0x00, 0x80, 0xFF, 0x81}));
    }
}

TEST(GdmWriter, RefusesWhatCannotBeWritten)
{
    // Each case spoils one thing in a module built afresh, mostly by a single step past the limit:
    // loop end 65 for 64 frames, or sample 2 where there is one. The lambdas capture nothing, so
    // they convert to plain function pointers.
    struct Case {
        const char *what;
        void (*spoil)(GdmModule *);
    } cases[] = {
        {"no orders", [](GdmModule *m) { m->orders.clear(); }},
        {"no patterns", [](GdmModule *m) { m->patterns.clear(); }},
        {"no samples", [](GdmModule *m) { m->samples.clear(); }},
        {"sample number past the last", [](GdmModule *m) { m->patterns[0].cells[1][0].sample = 2; }},
        {"loop past the end", [](GdmModule *m) { m->samples[0].loopEnd = 65; }},
        {"empty loop", [](GdmModule *m) { m->samples[0].loopBegin = m->samples[0].loopEnd; }},
        {"effect number above 31", [](GdmModule *m) { m->patterns[0].cells[0][0].effects[0].command = 32; }},
        {"channel panning 17", [](GdmModule *m) { m->panning[1] = 17; }},
        {"master volume 65", [](GdmModule *m) { m->masterVolume = 65; }},
    };
    for (const Case &c : cases) {
        GdmModule m = OneNote(Tone(64, false, true));
        c.spoil(&m);
        std::vector<uint8_t> bytes;
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // below.
        std::string error;
        EXPECT_FALSE(WriteGdm(m, &bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}
