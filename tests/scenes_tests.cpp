// The show's first six steps, end to end: headless runs of the real binary
// with a key script, read back through their trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fx/fire.h"
#include "platform/dac.h"
#include "platform/trace.h"
#include "tests/show_run.h"

namespace {
// A run of flips in a row with the same palette: paced when each flip came
// after a retrace.
struct FlipRun {
    bool paced;
    std::string palette;
    int flips;
    std::string lastScreen;
};

struct Show {
    showrun::Run run;
    std::vector<FlipRun> runs;   // the flips after the start-up frame, grouped
};

// The DAC hash a palette ramp leaves.
std::string PaletteHash(void (*ramp)(void))
{
    ramp();
    return showrun::HashText(Fnv1a64(DacBytes(), 768));
}

std::string BlackScreenHash()
{
    std::vector<uint8_t> zeros(64000, 0);
    return showrun::HashText(Fnv1a64(zeros.data(), zeros.size()));
}

// The whole show headless, without sound, unpaced frames as fast as the
// host goes, with the key script `keys`.
Show RunShow(const std::string &keys)
{
    Show show;
    DataCopy dirFolder("scenes");
    const std::string dir = dirFolder.Path();
    std::vector<std::string> env = {"TESSALY_PACE=fast"};
    if (!keys.empty()) env.push_back("TESSALY_KEYS=" + keys);
    show.run = showrun::RunShow(dir, env);

    bool retraceSinceFlip = false;
    int flip = 0;
    for (const showrun::Event &e : show.run.trace) {
        if (e.kind == "retrace") retraceSinceFlip = true;
        if (e.kind != "flip") continue;
        if (++flip == 1) {   // the start-up frame
            retraceSinceFlip = false;
            continue;
        }
        if (show.runs.empty() || show.runs.back().paced != retraceSinceFlip || show.runs.back().palette != e.dac)
            show.runs.push_back(FlipRun{retraceSinceFlip, e.dac, 0, ""});
        show.runs.back().flips++;
        show.runs.back().lastScreen = e.screen;
        retraceSinceFlip = false;
    }
    return show;
}

struct KeyCase {
    const char *name;
    const char *keys;
    int cubeFrames;   // steps 1 and 2 together
    int fanFrames;    // step 4, both phases
    int spinFrames;   // step 5
};

// Flips: 1 the start-up frame, 2 to 477 steps 1 and 2, 478 to 501 the
// burn-out, 502 to 1201 the fan, 1202 to 1401 the spinning cube, 1402 the
// black frame. A key joins after the flip its item names.
const KeyCase keyCases[] = {
    {"no key", "", 252 + 224, 700, 200},
    {"q in the first frame", "1:q", 1 + 224, 700, 200},
    {"Q in the first frame", "1:Q", 1 + 224, 700, 200},
    {"two q end steps 1 and 2 at once", "1:qq", 1 + 1, 700, 200},
    {"a in the first frame runs on from frame 4", "1:a", 248 + 224, 700, 200},
    {"a in frame 10", "11:a", 10 + 248 + 224, 700, 200},
    {"another character is dropped", "1:x", 252 + 224, 700, 200},
    {"an extended key's two characters in two frames", "1:\\x00q", 2 + 224, 700, 200},
    {"an extended key of other codes is dropped", "1:\\x00\\x10", 252 + 224, 700, 200},
    {"q in step 2", "300:q", 252 + 48, 700, 200},
    {"a key in the burn-out skips the rest", "490:k", 252 + 224, 0, 0},
    {"a key in the circle phase", "600:k", 252 + 224, 99, 0},
    {"a key in the spinning cube", "1250:k", 252 + 224, 700, 49},
};
}  // namespace

TEST(Scenes, FramesOfEachStep)
{
    const std::string fire = PaletteHash(SetFirePalette);
    const std::string blue = PaletteHash(SetBluePalette);
    const std::string yellow = PaletteHash(SetYellowPalette);
    const std::string black = BlackScreenHash();

    for (const KeyCase &c : keyCases) {
        SCOPED_TRACE(c.name);
        Show show = RunShow(c.keys);
        EXPECT_EQ(show.run.exitCode, 1);
        ASSERT_GE(show.run.trace.size(), 2u);
        EXPECT_EQ(show.run.trace.front().rest, "13");
        EXPECT_EQ(show.run.trace.back().rest, "03");

        // The runs: paced fire frames (steps 1 and 2), 24 unpaced fire frames
        // (the burn-out), paced blue frames (the fan), unpaced yellow frames
        // (the spinning cube) ending with the black frame of step 6.
        std::vector<FlipRun> expected = {{true, fire, c.cubeFrames, ""}, {false, fire, 24, ""}};
        if (c.fanFrames) expected.push_back({true, blue, c.fanFrames, ""});
        expected.push_back({false, yellow, c.spinFrames + 1, black});
        ASSERT_GE(show.runs.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(show.runs[i].paced, expected[i].paced) << "run " << i;
            EXPECT_EQ(show.runs[i].palette, expected[i].palette) << "run " << i;
            EXPECT_EQ(show.runs[i].flips, expected[i].flips) << "run " << i;
        }
        EXPECT_EQ(show.runs[expected.size() - 1].lastScreen, black);
    }
}

TEST(Scenes, SameShowEveryRun)
{
    // The virtual clock and the fixed timeline make every run the same, to
    // the last hash.
    Show first = RunShow("11:a");
    Show second = RunShow("11:a");
    ASSERT_EQ(first.run.trace.size(), second.run.trace.size());
    for (size_t i = 0; i < first.run.trace.size(); ++i) {
        ASSERT_EQ(first.run.trace[i].kind, second.run.trace[i].kind) << "line " << i;
        ASSERT_EQ(first.run.trace[i].screen, second.run.trace[i].screen) << "line " << i;
        ASSERT_EQ(first.run.trace[i].dac, second.run.trace[i].dac) << "line " << i;
    }
}
