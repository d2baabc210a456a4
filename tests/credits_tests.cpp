// The end of the show in the real program: the picture pulses and the
// credits scroller, with no key and with a key at the moments that matter.
//
// Flips are counted back from the end of a run without keys, so that the
// tests hold whatever the scenes before the pulses show: the credits are the
// last 990 + 448 flips, the pulses the 8 before them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/pcx.h"
#include "gfx/pcx_picture.h"
#include "platform/trace.h"
#include "tests/show_run.h"

namespace {
constexpr size_t phase1Frames = 990;
constexpr size_t phase2Frames = 448;

struct Board {
    std::string screen;        // hash of the clean picture on the screen
    std::string fullPalette;   // hash of its palette in the DAC
    PaletteEntry palette[256];
};

// The board as the program shows it, read with the program's own loader.
Board ReadBoard()
{
    static uint8_t block[64001];
    PcxPicture picture;
    picture.screenBuffer = block;
    LoadPcx(TESSALY_DATA_DIR "/green_ic.dat", &picture, 0);
    Board board;
    board.screen = showrun::HashText(Fnv1a64(block, 64000));
    board.fullPalette = showrun::HashText(Fnv1a64(reinterpret_cast<const uint8_t *>(picture.palette), 768));
    for (int i = 0; i < 256; ++i) board.palette[i] = picture.palette[i];
    return board;
}

// The board's palette after `steps` fade steps: 3 off every component of
// entries 1 to 254 per step (5 or less to 0), entry 0 black.
std::string FadedPalette(const Board &board, int steps)
{
    uint8_t dac[768];
    for (int i = 0; i < 256; ++i) {
        const uint8_t parts[3] = {board.palette[i].red, board.palette[i].green, board.palette[i].blue};
        for (int c = 0; c < 3; ++c) {
            int v = parts[c];
            if (i == 0) v = 0;
            else if (i < 255) {
                for (int s = 0; s < steps; ++s) v = v > 5 ? v - 3 : 0;
            }
            dac[3 * i + c] = static_cast<uint8_t>(v);
        }
    }
    return showrun::HashText(Fnv1a64(dac, 768));
}

class ShowEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = new DataCopy("credits");
        plain = new showrun::Run(showrun::RunShow(data->Path()));
        board = new Board(ReadBoard());
    }
    static void TearDownTestSuite()
    {
        delete data;
        delete plain;
        delete board;
    }
    // Flip number (from 1) of frame `frame` (from 1) of phase 1 and phase 2.
    static size_t Phase1Flip(size_t frame) { return CreditsStart() + frame; }
    static size_t Phase2Flip(size_t frame) { return CreditsStart() + phase1Frames + frame; }
    // Flips before the credits' first frame.
    static size_t CreditsStart() { return plain->Flips().size() - phase1Frames - phase2Frames; }

    static DataCopy *data;
    static showrun::Run *plain;
    static Board *board;
};
DataCopy *ShowEnd::data = nullptr;
showrun::Run *ShowEnd::plain = nullptr;
Board *ShowEnd::board = nullptr;
}  // namespace

TEST_F(ShowEnd, WholeShowEndsWithExitCode1AndTheVolumeSteps)
{
    EXPECT_EQ(plain->exitCode, 1);
    ASSERT_GE(plain->Flips().size(), 1 + 8 + phase1Frames + phase2Frames);
    EXPECT_EQ(plain->Volumes(), (std::vector<int>{59, 54, 49, 44, 39, 34, 29, 24, 19, 14, 9, 4, 4, 4}));
    EXPECT_NE(plain->out.find("Music...Keltor / Grimhold\n"), std::string::npos);
}

TEST_F(ShowEnd, PicturePulsesFadeTwoToNineSteps)
{
    auto flips = plain->Flips();
    size_t firstPulse = CreditsStart() - 8 + 1;
    for (int pass = 0; pass < 8; ++pass) {
        size_t n = firstPulse + static_cast<size_t>(pass);
        EXPECT_EQ(flips[n - 1]->screen, board->screen) << "pass " << pass;
        EXPECT_EQ(flips[n - 1]->dac, FadedPalette(*board, pass + 2)) << "pass " << pass;
        EXPECT_EQ(plain->RetracesBeforeFlip(n), 3 * (pass + 2) + 1) << "pass " << pass;
    }
}

TEST_F(ShowEnd, LinesForNineHundredNinetyFramesWithThreeReloads)
{
    auto flips = plain->Flips();
    std::vector<size_t> clean;
    for (size_t frame = 1; frame <= phase1Frames; ++frame) {
        const showrun::Event *f = flips[Phase1Flip(frame) - 1];
        if (f->screen == board->screen) clean.push_back(frame);
        ASSERT_EQ(f->dac, board->fullPalette) << "frame " << frame;
        ASSERT_EQ(plain->RetracesBeforeFlip(Phase1Flip(frame)), 1) << "frame " << frame;
    }
    EXPECT_EQ(clean, (std::vector<size_t>{275, 550, 825})) << "the frames that end with a reload show the clean board";
    // A line stands for 55 frames: nothing changes between frames of a line.
    EXPECT_EQ(flips[Phase1Flip(2) - 1]->screen, flips[Phase1Flip(55) - 1]->screen);
    EXPECT_NE(flips[Phase1Flip(1) - 1]->screen, board->screen) << "the first line from the first frame on";
    EXPECT_EQ(flips[Phase1Flip(55) - 1]->screen, flips[Phase1Flip(110) - 1]->screen) << "slot 1 is empty";
    EXPECT_NE(flips[Phase1Flip(110) - 1]->screen, flips[Phase1Flip(111) - 1]->screen) << "slot 2 comes at frame 111";
}

TEST_F(ShowEnd, RippleForFourHundredFortyEightFramesWithFourteenFades)
{
    auto flips = plain->Flips();
    int fades = 0;
    for (size_t frame = 1; frame <= phase2Frames; ++frame) {
        size_t n = Phase2Flip(frame);
        bool fade = frame % 32 == 0;
        fades += fade;
        ASSERT_EQ(plain->RetracesBeforeFlip(n), fade ? 4 : 1) << "frame " << frame;
        ASSERT_EQ(flips[n - 1]->dac, FadedPalette(*board, fades)) << "frame " << frame;
        bool rippled = frame >= 21;
        ASSERT_EQ(flips[n - 1]->screen != board->screen, rippled) << "frame " << frame;
    }
    EXPECT_EQ(fades, 14);
    EXPECT_EQ(flips.size(), Phase2Flip(phase2Frames)) << "the show ends after the ripple";
}

// A key at the moments that matter, and what is left of the show then.
TEST_F(ShowEnd, KeysEndTheStepsWithoutBeingRead)
{
    struct Case {
        const char *what;
        size_t keyAfterFlip;
        size_t flips;              // flips of the whole run
        std::vector<int> volumes;
    } cases[] = {
        {"waiting when the credits start", CreditsStart(), CreditsStart() + 1, {}},
        {"in phase 1", Phase1Flip(100), Phase1Flip(100) + 1, {}},
        {"before the third pulse", CreditsStart() - 6, CreditsStart() - 6 + 1, {}},
        {"in phase 2", Phase2Flip(40), Phase2Flip(41), {59}},
        {"in the last frame", Phase2Flip(447), Phase2Flip(448), {59, 54, 49, 44, 39, 34, 29, 24, 19, 14, 9, 4, 4, 4}},
    };
    for (const Case &c : cases) {
        showrun::Run run = showrun::RunShow(data->Path(), {"TESSALY_KEYS=" + std::to_string(c.keyAfterFlip) + ":x"});
        EXPECT_EQ(run.exitCode, 1) << c.what;
        auto flips = run.Flips();
        ASSERT_EQ(flips.size(), c.flips) << c.what;
        EXPECT_EQ(run.Volumes(), c.volumes) << c.what;
        if (c.volumes.empty()) {
            // Phase 1 drew nothing; phase 2's one frame shows the clean board
            // in full colour.
            EXPECT_EQ(flips.back()->screen, board->screen) << c.what;
            EXPECT_EQ(flips.back()->dac, board->fullPalette) << c.what;
        }
        // The frames before the key are those of the run without keys.
        for (size_t i = 0; i + 1 < c.keyAfterFlip && i < flips.size(); ++i) {
            ASSERT_EQ(flips[i]->screen, plain->Flips()[i]->screen) << c.what << " flip " << i + 1;
        }
    }
}
