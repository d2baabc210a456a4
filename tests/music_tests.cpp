// The intro's tune: the composer's file, what real players make of it, and
// how it sounds when the module player renders it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "tests/run_program.h"
#include "tests/test_files.h"
#include "tools/common/ascensio.h"

namespace {
const std::string modulePath = std::string(TESSALY_DATA_DIR) + "/ascensio.gdm";
constexpr int renderRate = 48000;

// One beat of the tune (four rows), in seconds.
double BeatSeconds(void)
{
    return 60.0 / ComposeAscensio().bpm;
}

// Runs `program` (found on PATH unless a path) with `args`; its standard
// output and error in the order they came, and its exit code in `status`.
std::string RunCommand(const std::string &program, const std::vector<std::string> &args, int *status)
{
    run_program::Options options;
    options.program = program.find('/') == std::string::npos ? run_program::FindOnPath(program) : program;
    options.args = args;
    run_program::Outcome o = run_program::Run(options);
    *status = o.ExitCode();
    return o.log;
}

bool Installed(const char *program)
{
    return !run_program::FindOnPath(program).empty();
}

// The first group of `pattern` in `text`, or "" when it does not occur.
std::string Find(const std::string &text, const char *pattern)
{
    std::smatch match;
    std::regex expression(pattern);
    return std::regex_search(text, match, expression) ? match[1].str() : "";
}

// What a player should report: the counts and the title of what the composer wrote.
struct Expected {
    int channels = 0;
    int orders = 0;
    int patterns = 0;
    int samples = 0;
    std::string title;
    std::string musician;
};

Expected FromComposer(void)
{
    GdmModule module = ComposeAscensio();
    Expected e;
    for (uint8_t p : module.panning) e.channels += p != gdmUnusedChannel;
    e.orders = static_cast<int>(module.orders.size());
    e.patterns = static_cast<int>(module.patterns.size());
    e.samples = static_cast<int>(module.samples.size());
    e.title = module.title;
    e.musician = module.musician;
    return e;
}

// One render of the whole tune, played once, with the order each frame came from.
struct Render {
    std::vector<float> left, right;
    std::vector<int> order;   // one entry a frame
};

Render RenderTune(void)
{
    std::vector<uint8_t> bytes = ReadFileBytes(modulePath);
    openmpt::module module(bytes);
    module.set_repeat_count(0);
    Render r;
    const size_t block = 480;
    std::vector<float> left(block), right(block);
    for (;;) {
        int order = module.get_current_order();
        size_t got = module.read(renderRate, block, left.data(), right.data());
        if (got == 0) break;
        r.left.insert(r.left.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(got));
        r.right.insert(r.right.end(), right.begin(), right.begin() + static_cast<std::ptrdiff_t>(got));
        r.order.insert(r.order.end(), got, order);
    }
    return r;
}

double Rms(const Render &r, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += r.left[i] * r.left[i] + r.right[i] * r.right[i];
    return std::sqrt(sum / (2.0 * static_cast<double>(to - from)));
}

class MusicRender : public testing::Test {
protected:
    static void SetUpTestSuite() { render = new Render(RenderTune()); }
    static void TearDownTestSuite()
    {
        delete render;
        render = nullptr;
    }
    static Render *render;
};
Render *MusicRender::render = nullptr;
}  // namespace

TEST(Music, ComposerWritesTheCommittedFileByteForByte)
{
    ScratchFolder scratch("compose");
    std::string written = scratch.Path("ascensio_composed.gdm");
    int status = 0;
    std::string output = RunCommand(std::string(TESSALY_TOOLS_DIR) + "/compose-ascensio", {written}, &status);
    ASSERT_EQ(status, 0) << output;
    std::vector<uint8_t> composed = ReadFileBytes(written);
    std::vector<uint8_t> committed = ReadFileBytes(modulePath);
    ASSERT_FALSE(committed.empty()) << modulePath;
    ASSERT_EQ(composed.size(), committed.size());
    auto mismatch = std::mismatch(composed.begin(), composed.end(), committed.begin());
    EXPECT_TRUE(mismatch.first == composed.end()) << "first difference at byte " << (mismatch.first - composed.begin());
}

TEST(Music, LibopenmptReportsWhatTheComposerWrote)
{
    Expected e = FromComposer();
    std::vector<uint8_t> bytes = ReadFileBytes(modulePath);
    openmpt::module module(bytes);
    EXPECT_EQ(module.get_num_channels(), e.channels);
    EXPECT_EQ(module.get_num_orders(), e.orders);
    EXPECT_EQ(module.get_num_patterns(), e.patterns);
    EXPECT_EQ(module.get_num_samples(), e.samples);
    EXPECT_EQ(module.get_metadata("title"), e.title);
    EXPECT_EQ(module.get_metadata("artist"), e.musician);
    EXPECT_EQ(module.get_metadata("type"), "gdm");
    EXPECT_GE(module.get_duration_seconds(), 60.0);
    EXPECT_GE(e.channels, 4);
    EXPECT_LE(e.channels, 8);
}

TEST(Music, DebianPlayersAgreeWithTheComposer)
{
    Expected e = FromComposer();
    ASSERT_TRUE(Installed("openmpt123")) << "openmpt123 missing: deps/test-packages.txt lists it";
    ASSERT_TRUE(Installed("xmp")) << "xmp missing: deps/test-packages.txt lists it";

    int status = 0;
    std::string info = RunCommand("openmpt123", {"--info", modulePath}, &status);
    ASSERT_EQ(status, 0) << info;
    EXPECT_EQ(Find(info, R"(Title\.+: ([^\n]*))"), e.title) << info;
    EXPECT_EQ(Find(info, R"(Channels\.+: (\d+))"), std::to_string(e.channels)) << info;
    EXPECT_EQ(Find(info, R"(Orders\.+: (\d+))"), std::to_string(e.orders)) << info;
    EXPECT_EQ(Find(info, R"(Patterns\.+: (\d+))"), std::to_string(e.patterns)) << info;
    EXPECT_EQ(Find(info, R"(Samples\.+: (\d+))"), std::to_string(e.samples)) << info;
    std::string minutes = Find(info, R"(Duration\.+: (\d+):)");
    std::string seconds = Find(info, R"(Duration\.+: \d+:([\d.]+))");
    ASSERT_FALSE(minutes.empty()) << info;
    EXPECT_GE(std::stoi(minutes) * 60 + std::stod(seconds), 60.0) << info;

    std::string xmp = RunCommand("xmp", {"--norc", "-d", "null", "--load-only", modulePath}, &status);
    ASSERT_EQ(status, 0) << xmp;
    EXPECT_EQ(Find(xmp, R"(Module name +: ([^\n]*))"), e.title) << xmp;
    EXPECT_EQ(Find(xmp, R"(Channels +: (\d+))"), std::to_string(e.channels)) << xmp;
    EXPECT_EQ(Find(xmp, R"(Module length *: (\d+) patterns)"), std::to_string(e.orders)) << xmp;
    EXPECT_EQ(Find(xmp, R"(Patterns +: (\d+))"), std::to_string(e.patterns)) << xmp;
    EXPECT_EQ(Find(xmp, R"(Samples +: (\d+))"), std::to_string(e.samples)) << xmp;
    std::string xmpMinutes = Find(xmp, R"(Duration +: (\d+)min)");
    std::string xmpSeconds = Find(xmp, R"(Duration +: \d+min(\d+)s)");
    ASSERT_FALSE(xmpMinutes.empty()) << xmp;
    EXPECT_GE(std::stoi(xmpMinutes) * 60 + std::stoi(xmpSeconds), 60) << xmp;
}

TEST(Music, SamplesLoopWithoutSeamsAndStayInsideEightBits)
{
    std::vector<GdmSample> samples = AscensioSamples();
    ASSERT_EQ(samples.size(), static_cast<size_t>(ascensioSampleCount));
    for (const GdmSample &s : samples) {
        SCOPED_TRACE(s.name);
        ASSERT_FALSE(s.frames.empty());
        EXPECT_FALSE(s.sixteenBit);
        int peak = 0;
        for (int16_t v : s.frames) {
            EXPECT_EQ(v % 256, 0) << "off the 8-bit grid";
            peak = std::max(peak, std::abs(v / 256));
        }
        EXPECT_LT(peak, 127) << "reaches the 8-bit limit: clipped";
        EXPECT_GT(peak, 100) << "too faint for 8 bits";
        if (!s.loop) {
            EXPECT_EQ(s.frames.back(), 0) << "a one-shot must die away to silence";
            continue;
        }
        EXPECT_EQ(s.frames.front(), 0) << "a sustained sound must rise from silence";
        ASSERT_LT(s.loopBegin, s.loopEnd);
        ASSERT_LE(s.loopEnd, s.frames.size());
        // The jump from the loop's last frame back to its first must be no
        // larger than the steps the wave takes inside the loop.
        int largestStep = 0;
        for (uint32_t i = s.loopBegin + 1; i < s.loopEnd; ++i) {
            largestStep = std::max(largestStep, std::abs(s.frames[i] - s.frames[i - 1]));
        }
        int seam = std::abs(s.frames[s.loopBegin] - s.frames[s.loopEnd - 1]);
        EXPECT_LE(seam, largestStep) << "a click at the loop point";
    }
}

TEST_F(MusicRender, NeverSilentAfterTheFirstBeat)
{
    const size_t window = renderRate / 20;
    ASSERT_GT(render->left.size(), static_cast<size_t>(60 * renderRate));
    double quietest = 1.0;
    size_t at = 0;
    for (size_t from = static_cast<size_t>(BeatSeconds() * renderRate); from + window <= render->left.size();
         from += window) {
        double rms = Rms(*render, from, from + window);
        if (rms < quietest) {
            quietest = rms;
            at = from;
        }
    }
    EXPECT_GT(quietest, 0.01) << "nearly silent at " << static_cast<double>(at) / renderRate << " s";
}

TEST_F(MusicRender, PeakBelowFullScaleAndNoDcOffset)
{
    double peak = 0, sumLeft = 0, sumRight = 0;
    for (size_t i = 0; i < render->left.size(); ++i) {
        peak = std::max({peak, static_cast<double>(std::fabs(render->left[i])),
                         static_cast<double>(std::fabs(render->right[i]))});
        sumLeft += render->left[i];
        sumRight += render->right[i];
    }
    // The float mix is not clipped by the player, so 1.0 or more would clip on a card.
    EXPECT_LT(peak, 0.9);
    EXPECT_GT(peak, 0.25) << "too quiet";
    EXPECT_LT(std::fabs(sumLeft / static_cast<double>(render->left.size())), 0.002);
    EXPECT_LT(std::fabs(sumRight / static_cast<double>(render->right.size())), 0.002);
}

TEST_F(MusicRender, LevelFollowsTheArrangement)
{
    std::vector<AscensioSection> arrangement = AscensioArrangement();
    std::map<AscensioSection, double> sum;
    std::map<AscensioSection, size_t> frames;
    for (size_t i = 0; i < render->left.size(); ++i) {
        int order = render->order[i];
        ASSERT_GE(order, 0);
        ASSERT_LT(order, static_cast<int>(arrangement.size()));
        AscensioSection section = arrangement[static_cast<size_t>(order)];
        sum[section] += render->left[i] * render->left[i] + render->right[i] * render->right[i];
        frames[section] += 1;
    }
    std::map<AscensioSection, double> level;
    for (auto [section, total] : sum) level[section] = std::sqrt(total / (2.0 * static_cast<double>(frames[section])));
    ASSERT_EQ(level.size(), 5u);
    double theme = level[themeSection];
    EXPECT_LT(level[introSection], 0.75 * theme);
    EXPECT_GT(level[buildSection], level[introSection]);
    EXPECT_LT(level[buildSection], theme);
    EXPECT_LT(level[breakSection], 0.85 * theme);
    EXPECT_LT(level[outroSection], theme);
}

// Each section change of the tune lands within a beat of the start of the
// scene it lies under, as the show plays them without keys. The scenes'
// first frames (one a retrace) were read from the show's recorded frames
// (tessaly-record --frames); the show's music starts one retrace before its
// first frame (its WAV starts 629 samples into the tune).
TEST_F(MusicRender, SectionsFallOnTheShowsScenes)
{
    struct Case {
        int order;
        int firstFrame;
        const char *scene;
    } cases[] = {
        {1, 502, "the ray fan"},
        {2, 1003, "the spinning cube"},
        {3, 1403, "the picture pulses"},
        {4, 1543, "the credits"},
        {6, 2554, "the ripple"},
    };
    const double musicLead = 1.0 / retraceHz;
    double beat = BeatSeconds();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scene);
        auto first = std::find(render->order.begin(), render->order.end(), c.order);
        ASSERT_TRUE(first != render->order.end()) << "order " << c.order << " never plays";
        double starts = static_cast<double>(first - render->order.begin()) / renderRate;
        double scene = (c.firstFrame - 1) / retraceHz + musicLead;
        EXPECT_NEAR(starts, scene, beat) << "order " << c.order << " starts at " << starts << " s";
    }
    // The arrangement changes section there, not in the middle of a scene.
    std::vector<AscensioSection> arrangement = AscensioArrangement();
    EXPECT_NE(arrangement[0], arrangement[2]);
    EXPECT_EQ(arrangement[3], buildSection);
    EXPECT_EQ(arrangement[4], themeSection);
}

// The composer's order times are where libopenmpt starts each order.
TEST_F(MusicRender, OrderTimesAreWhereThePlayerStartsEachOrder)
{
    std::vector<double> starts = AscensioOrderStarts(renderRate);
    ASSERT_EQ(starts.size(), AscensioArrangement().size() + 1);
    for (size_t k = 1; k + 1 < starts.size(); ++k) {
        auto first = std::find(render->order.begin(), render->order.end(), static_cast<int>(k));
        ASSERT_TRUE(first != render->order.end()) << "order " << k << " never plays";
        // The render notes the order every 480 frames (10 ms).
        double at = static_cast<double>(first - render->order.begin()) / renderRate;
        EXPECT_NEAR(at, starts[k], 0.011) << "order " << k;
    }
    openmpt::module module(ReadFileBytes(modulePath));
    EXPECT_NEAR(module.get_duration_seconds(), starts.back(), 0.011);
}

TEST(Music, LoopsBackWithoutAGap)
{
    std::vector<uint8_t> bytes = ReadFileBytes(modulePath);
    openmpt::module module(bytes);
    double length = module.get_duration_seconds();
    module.set_repeat_count(1);
    // Played from the start, not sought: a seek leaves the notes struck
    // before the new position silent.
    const size_t window = renderRate / 20;
    std::vector<float> left(window), right(window);
    for (size_t skip = static_cast<size_t>((length - 4.0) * renderRate); skip > 0;) {
        size_t want = std::min(skip, window);
        ASSERT_EQ(module.read(renderRate, want, left.data(), right.data()), want) << "the tune stopped";
        skip -= want;
    }
    // Four seconds either side of the loop point, in windows of 50 ms.
    std::vector<double> levels;
    for (int i = 0; i < 160; ++i) {
        ASSERT_EQ(module.read(renderRate, window, left.data(), right.data()), window) << "the tune stopped";
        double sum = 0;
        for (size_t j = 0; j < window; ++j) sum += left[j] * left[j] + right[j] * right[j];
        levels.push_back(std::sqrt(sum / (2.0 * window)));
    }
    EXPECT_GT(*std::min_element(levels.begin(), levels.end()), 0.01) << "a gap at the loop point";
    double before = 0, after = 0;
    for (int i = 40; i < 80; ++i) before += levels[static_cast<size_t>(i)];
    for (int i = 80; i < 120; ++i) after += levels[static_cast<size_t>(i)];
    EXPECT_LT(std::max(before, after) / std::min(before, after), 1.6) << "a jump in level at the loop point";
    EXPECT_EQ(module.get_current_order(), 0) << "not back at the start";
}
