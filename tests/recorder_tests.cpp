// The recorder: its command line, its clock arithmetic, the sharp scaler, the
// WAV writer, and whole recordings of the show checked against the trace,
// against each other and against what ffprobe and ffmpeg read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "intro/chapters.h"
#include "platform/clock.h"
#include "platform/dac.h"
#include "platform/shared/png.h"
#include "platform/timeline.h"
#include "platform/trace.h"
#include "record/options.h"
#include "record/progress.h"
#include "record/scale.h"
#include "record/sheet.h"
#include "record/timing.h"
#include "platform/shared/wav.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

namespace {
// ------------------------------------------------------------------ helpers

std::string RecorderBinary()
{
    return TESSALY_RECORD_BINARY;
}

// This test program's own scratch folder, removed when it ends.
const ScratchFolder &TempFolder()
{
    static const ScratchFolder folder("recorder");
    return folder;
}

std::string Temp(const std::string &name)
{
    return TempFolder().Path(name);
}

bool Exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

struct RunResult {
    int code = -1;
    std::string out, err;
};

// Runs `program` with `args`, standard input from /dev/null, in `dir` when
// not empty; `env` entries NAME=VALUE are added (or, as "NAME", removed)
// for the run.
RunResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                     const std::vector<std::string> &env = {}, const std::string &dir = "")
{
    run_program::Options options;
    options.program = program;
    options.args = args;
    options.dir = dir;
    options.input = run_program::Input::null;
    options.timeoutSeconds = 600;
    for (const std::string &e : env) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) options.unset.push_back(e);
        else options.env.emplace_back(e.substr(0, eq), e.substr(eq + 1));
    }
    run_program::Outcome o = run_program::Run(options);
    RunResult r;
    r.code = o.ExitCode();
    r.out = o.out;
    r.err = o.err;
    return r;
}

// The recorder on the show's data files.
RunResult Record(std::vector<std::string> args, const std::vector<std::string> &env = {})
{
    struct stat st;
    if (stat(TESSALY_DATA_DIR, &st) == 0) {
        args.insert(args.begin(), TESSALY_DATA_DIR);
        args.insert(args.begin(), "--data");
    }
    return RunProgram(RecorderBinary(), args, env);
}

std::vector<std::string> ListFiles(const std::string &dir)
{
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

std::string FramePng(const std::string &dir, uint64_t frame)
{
    char name[64];
    std::snprintf(name, sizeof name, "/frame-%06llu.png", static_cast<unsigned long long>(frame));
    return dir + name;
}

struct Hashes {
    uint64_t screen, dac;
    bool operator==(const Hashes &o) const { return screen == o.screen && dac == o.dac; }
};

// A run as its trace tells it: what the screen showed at each retrace of
// mode 13h (a "retrace" line is a retrace the show waited for; a flip that no
// wait came before was held to the next retrace under period pace and shows as
// that flip), and each music volume the show set, with the number of retraces
// recorded before it.
struct TracedRun {
    std::vector<Hashes> retraces;
    std::vector<std::pair<uint64_t, int>> volumes;
};

TracedRun ReadTrace(const std::string &trace)
{
    TracedRun run;
    std::stringstream lines(trace);
    std::string line;
    bool inMode13 = false, waited = false;
    while (std::getline(lines, line)) {
        if (line == "mode 13") inMode13 = true;
        else if (line.rfind("mode ", 0) == 0) inMode13 = false;
        if (!inMode13) continue;
        unsigned long long s = 0, p = 0;
        int volume = 0;
        if (std::sscanf(line.c_str(), "retrace %llx %llx", &s, &p) == 2) {
            run.retraces.push_back({s, p});
            waited = true;
        } else if (std::sscanf(line.c_str(), "flip %llx %llx", &s, &p) == 2) {
            if (!waited) run.retraces.push_back({s, p});
            waited = false;
        } else if (std::sscanf(line.c_str(), "engine SetMusicVolume %d", &volume) == 1) {
            run.volumes.push_back({run.retraces.size(), volume});
        }
    }
    return run;
}

Hashes HashPng(const std::string &path)
{
    int w = 0, h = 0;
    unsigned char *pixels = nullptr;
    uint8_t dac[768];
    if (!ReadPalettedPng(path.c_str(), &w, &h, &pixels, dac)) return {0, 0};
    Hashes hashes{Fnv1a64(pixels, static_cast<size_t>(w) * static_cast<size_t>(h)), Fnv1a64(dac, 768)};
    std::free(pixels);
    return hashes;
}

// The WAV's samples, as WavRead gives them back.
std::vector<int16_t> WavSamples(const std::string &bytes)
{
    int rate = 0;
    std::vector<int16_t> samples;
    EXPECT_TRUE(WavRead(bytes, &rate, &samples)) << "not a WAV as the recorder writes it";
    return samples;
}

uint32_t Le32(const std::string &b, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// ------------------------------------------------------------------ the command line

struct GoodLine {
    std::vector<std::string> args;
    const char *what;
};

TEST(RecorderOptions, UnderstoodCommandLines)
{
    RecorderOptions o;
    std::string error;
    ASSERT_TRUE(ParseRecorderOptions({"--video", "a.mkv", "--fps", "60", "--size=640x480", "--silent"}, &o, &error))
        << error;
    EXPECT_EQ(o.video, "a.mkv");
    EXPECT_EQ(o.fps.num, 60u);
    EXPECT_EQ(o.fps.den, 1u);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 480);
    EXPECT_TRUE(o.silent);

    ASSERT_TRUE(ParseRecorderOptions({"--wav", "m.wav"}, &o, &error)) << error;
    EXPECT_TRUE(IsNativeFrameRate(o.fps));
    EXPECT_EQ(o.width, 1280);
    EXPECT_EQ(o.height, 960);
    EXPECT_EQ(o.blaster, "A220 I5 D1");
    EXPECT_FALSE(o.silent);
    EXPECT_FALSE(o.haveKeys);

    ASSERT_TRUE(ParseRecorderOptions({"--shot", "12", "--shot=300:x:y.png", "--keys", "5:q,300:\\x00", "--blaster",
                                      "A220 I7 D1", "--trace", "t.txt", "--no-progress", "--data", "d"},
                                     &o, &error))
        << error;
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].frame, 12u);
    EXPECT_EQ(o.shots[0].path, "shot-12.png");
    EXPECT_EQ(o.shots[1].frame, 300u);
    EXPECT_EQ(o.shots[1].path, "x:y.png");
    EXPECT_TRUE(o.haveKeys);
    EXPECT_EQ(o.keys, "5:q,300:\\x00");
    EXPECT_EQ(o.blaster, "A220 I7 D1");
    EXPECT_FALSE(o.progress);
    EXPECT_EQ(o.dataDir, "d");

    ASSERT_TRUE(ParseRecorderOptions({"--help"}, &o, &error));
    EXPECT_TRUE(o.help);

    // Places: a chapter, seconds, minutes and seconds.
    ASSERT_TRUE(ParseRecorderOptions({"--wav", "m.wav", "--from", "credits", "--to=0:30.5"}, &o, &error)) << error;
    EXPECT_EQ(o.from, "credits");
    EXPECT_EQ(o.to, "0:30.5");
    ASSERT_TRUE(ParseRecorderOptions({"--video", "v.mp4", "--from", "12.5"}, &o, &error)) << error;
    EXPECT_EQ(o.from, "12.5");
    EXPECT_EQ(o.to, "");
    ASSERT_TRUE(ParseRecorderOptions({"--chapters", "--keys", "700:x", "--silent"}, &o, &error)) << error;
    EXPECT_TRUE(o.listChapters);
    EXPECT_TRUE(o.haveKeys);
}

TEST(RecorderOptions, RefusedCommandLinesSayWhatIsWrong)
{
    struct Case {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{}, "nothing to write"},
        {{"--no-progress"}, "nothing to write"},
        {{"--bogus", "x"}, "unknown option --bogus"},
        {{"show.mp4"}, "unexpected argument \"show.mp4\""},
        {{"--video"}, "--video needs a file name"},
        {{"--video", "show"}, "needs an ending that names the container"},
        {{"--video", "out.d/show"}, "needs an ending"},
        {{"--video", ""}, "--video needs a file name"},
        {{"--wav", "m.wav", "--fps", "75"}, "above the VGA's 70.086"},
        {{"--wav", "m.wav", "--fps", "fast"}, "is not a frame rate"},
        {{"--wav", "m.wav", "--size", "1280"}, "is not a size"},
        {{"--wav", "m.wav", "--size", "1281x960"}, "must be even"},
        {{"--wav", "m.wav", "--size", "0x0"}, "is not a size"},
        {{"--shot", "0"}, "is not a frame number"},
        {{"--shot", "x.png"}, "is not a frame number"},
        {{"--shot", "5:"}, "file name after the colon is empty"},
        {{"--wav", "m.wav", "--keys", "q"}, "--keys:"},
        {{"--wav", "m.wav", "--silent", "--blaster", "A220"}, "contradict"},
        {{"--wav", "m.wav", "--silent=yes"}, "--silent takes no value"},
        {{"--wav", "m.wav", "--from", "intro"}, "--from: \"intro\" is neither a chapter (throb, alight,"},
        {{"--wav", "m.wav", "--to", "1:75"}, "--to: \"1:75\" is neither a chapter"},
        {{"--wav", "m.wav", "--to", "-5"}, "--to: \"-5\" is neither"},
        {{"--wav", "m.wav", "--from", ""}, "--from needs a chapter or a time"},
        {{"--wav", "m.wav", "--from"}, "--from needs a chapter or a time"},
        {{"--chapters", "--wav", "m.wav"}, "--chapters lists the chapters and records nothing"},
        {{"--chapters", "--from", "credits"}, "--chapters lists the chapters and records nothing"},
        {{"--from", "credits"}, "nothing to write"},
    };
    for (const Case &c : cases) {
        RecorderOptions o;
        std::string error;
        EXPECT_FALSE(ParseRecorderOptions(c.args, &o, &error)) << c.said;
        EXPECT_NE(error.find(c.said), std::string::npos) << "said: " << error << "\nwanted: " << c.said;
    }
}

// ------------------------------------------------------------------ clock arithmetic

TEST(RecorderTiming, FrameRatesParse)
{
    struct Case {
        const char *text;
        uint64_t num, den;   // 0, 0: refused
    } cases[] = {
        {"60", 60, 1},          {"59.94", 5994, 100},   {"30000/1001", 30000, 1001}, {"25.", 25, 1},
        {"70.086", 25175000, 359200}, {"70.0863", 25175000, 359200}, {"125875/1796", 25175000, 359200},
        {"0", 0, 0},            {"0.0", 0, 0},          {"-5", 0, 0},                {"", 0, 0},
        {"1/0", 0, 0},          {"70.1", 0, 0},         {"1.5/2", 0, 0},             {"6o", 0, 0},
    };
    for (const Case &c : cases) {
        FrameRate rate{};
        std::string error;
        bool ok = ParseFrameRate(c.text, &rate, &error);
        EXPECT_EQ(ok, c.num != 0) << c.text << ": " << error;
        if (!ok || !c.num) continue;
        EXPECT_EQ(rate.num * c.den, c.num * rate.den) << c.text;
    }
}

// At 60 frames a second each frame shows the retrace on screen at its time:
// none is shown twice, and the ones left out are spread as time says.
TEST(RecorderTiming, SixtyFramesASecondFollowTheRetraceClock)
{
    const FrameRate sixty{60, 1};
    const uint64_t retraces = 3022;
    const uint64_t frames = VideoFramesOfRetraces(sixty, retraces);
    EXPECT_EQ(frames, static_cast<uint64_t>(std::ceil(retraces * 60.0 / retraceHz)));
    uint64_t skipped = 0;
    for (uint64_t j = 0; j < frames; ++j) {
        uint64_t k = RetraceOfVideoFrame(sixty, j);
        // k / native <= j / 60 < (k + 1) / native, in whole numbers.
        ClockWide frameTime = static_cast<ClockWide>(j) * vgaPixelClockHz;
        EXPECT_LE(static_cast<ClockWide>(k) * vgaClocksPerRetrace * 60, frameTime) << j;
        EXPECT_GT(static_cast<ClockWide>(k + 1) * vgaClocksPerRetrace * 60, frameTime) << j;
        EXPECT_LT(k, retraces);
        if (j > 0) {
            uint64_t step = k - RetraceOfVideoFrame(sixty, j - 1);
            EXPECT_TRUE(step == 1 || step == 2) << "frame " << j << " steps " << step;
            skipped += step - 1;
        }
    }
    EXPECT_GE(RetraceOfVideoFrame(sixty, frames), retraces);   // the next frame would be past the end
    // About one retrace in seven is left out: 70.086 - 60 of every 70.086.
    EXPECT_NEAR(static_cast<double>(skipped), retraces * (retraceHz - 60.0) / retraceHz, 2.0);

    for (uint64_t j : {0ull, 1ull, 1000ull}) EXPECT_EQ(RetraceOfVideoFrame(nativeFrameRate, j), j);
    EXPECT_EQ(VideoFramesOfRetraces(nativeFrameRate, retraces), retraces);
}

TEST(RecorderTiming, SamplesOfRetraces)
{
    // 125,875 retraces last exactly 1,796 seconds.
    EXPECT_EQ(SampleAtRetrace(125875, 44100), 1796u * 44100u);
    EXPECT_EQ(SampleAtRetrace(0, 44100), 0u);
    EXPECT_EQ(SampleAtRetrace(1, 44100), 629u);   // 629.2 samples a retrace
    EXPECT_EQ(SampleAtRetrace(70, 44100), 44045u);   // 44,045.7
    EXPECT_EQ(MinutesSeconds(0), "0:00");
    EXPECT_EQ(MinutesSeconds(75), "1:15");
}

// ------------------------------------------------------------------ the scaler

TEST(RecorderScale, TapsCoverEachOutputExactly)
{
    const int pairs[][2] = {{320, 1280}, {200, 960}, {320, 160}, {200, 120}, {200, 1080}, {320, 1440}, {7, 3}};
    for (const auto &p : pairs) {
        AxisTaps taps = MakeAxisTaps(p[0], p[1]);
        ASSERT_EQ(taps.first.size(), static_cast<size_t>(p[1]));
        for (int o = 0; o < p[1]; ++o) {
            uint32_t sum = 0;
            for (int t = 0; t < taps.count[static_cast<size_t>(o)]; ++t) sum += taps.weight[static_cast<size_t>(o * taps.taps + t)];
            EXPECT_EQ(sum, 16384u) << p[0] << "->" << p[1] << " at " << o;
            EXPECT_LE(taps.first[static_cast<size_t>(o)] + taps.count[static_cast<size_t>(o)], p[0]);
        }
    }
    // 4 x across: every output column is one screen column; 4.8 x down: one
    // row in five straddles two screen rows.
    AxisTaps across = MakeAxisTaps(320, 1280);
    EXPECT_EQ(across.taps, 1);
    for (int o = 0; o < 1280; ++o) EXPECT_EQ(across.first[static_cast<size_t>(o)], o / 4);
    AxisTaps down = MakeAxisTaps(200, 960);
    int blended = 0;
    for (int o = 0; o < 960; ++o) blended += down.count[static_cast<size_t>(o)] > 1;
    EXPECT_EQ(blended, 160);
}

TEST(RecorderScale, PictureFitsFourByThree)
{
    struct Case {
        int w, h;
        PictureArea area;
    } cases[] = {
        {1280, 960, {0, 0, 1280, 960}},
        {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 1280, {0, 160, 1280, 960}},
        {640, 480, {0, 0, 640, 480}},
        {642, 480, {0, 0, 640, 480}},
    };
    for (const Case &c : cases) {
        PictureArea a = FitFourByThree(c.w, c.h);
        EXPECT_EQ(a.x, c.area.x) << c.w << "x" << c.h;
        EXPECT_EQ(a.y, c.area.y) << c.w << "x" << c.h;
        EXPECT_EQ(a.width, c.area.width) << c.w << "x" << c.h;
        EXPECT_EQ(a.height, c.area.height) << c.w << "x" << c.h;
    }
}

// A screen of four colour bands; the DAC gives white, red, green and blue.
struct Bands {
    std::vector<uint8_t> screen = std::vector<uint8_t>(64000);
    uint8_t dac[768] = {};
    Bands()
    {
        const uint8_t colours[4][3] = {{63, 63, 63}, {63, 0, 0}, {0, 63, 0}, {0, 0, 63}};
        for (int i = 0; i < 4; ++i) std::memcpy(&dac[(i + 1) * 3], colours[i], 3);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) screen[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>(1 + y / 50);
    }
};

TEST(RecorderScale, RgbKeepsEdgesSharp)
{
    Bands b;
    FrameScaler scaler;
    FrameScalerInit(&scaler, 1280, 960);
    std::vector<uint8_t> rgb(1280 * 960 * 3);
    ScaleToRgb(&scaler, b.screen.data(), b.dac, rgb.data());
    // Band edges at screen rows 50, 100, 150 fall on output rows 240, 480,
    // 720 exactly: every output row is one band's colour, nothing blends.
    for (int y = 0; y < 960; ++y) {
        int band = y * 200 / 960 / 50;
        for (int x : {0, 640, 1279}) {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(rgb[static_cast<size_t>((y * 1280 + x) * 3 + c)], DacComponentTo8(b.dac[(band + 1) * 3 + c])) << y;
        }
    }
    // A single row of white on black: 4.8 output rows, the two at its ends
    // share their light with the black around it.
    std::vector<uint8_t> line(64000, 0);
    for (int x = 0; x < 320; ++x) line[static_cast<size_t>(1 * 320 + x)] = 1;
    ScaleToRgb(&scaler, line.data(), b.dac, rgb.data());
    std::vector<int> column;
    for (int y = 0; y < 12; ++y) column.push_back(rgb[static_cast<size_t>((y * 1280 + 7) * 3)]);
    // Screen row 1 covers output rows 4.8 to 9.6.
    EXPECT_EQ(column, (std::vector<int>{0, 0, 0, 0, 51, 255, 255, 255, 255, 153, 0, 0}));
}

TEST(RecorderScale, YuvHasTheStandardsLevels)
{
    Bands b;
    FrameScaler scaler;
    FrameScalerInit(&scaler, 1280, 960);
    std::vector<uint8_t> yuv(static_cast<size_t>(Yuv420Bytes(scaler)));
    ScaleToYuv420(&scaler, b.screen.data(), b.dac, yuv.data());
    const uint8_t *luma = yuv.data();
    const uint8_t *cb = luma + 1280 * 960;
    const uint8_t *cr = cb + 640 * 480;
    // BT.709 limited range: white 235/128/128, red 63/102/240, green
    // 173/42/26, blue 32/240/118.
    const int expected[4][3] = {{235, 128, 128}, {63, 102, 240}, {173, 42, 26}, {32, 240, 118}};
    for (int band = 0; band < 4; ++band) {
        int y = band * 240 + 100;
        EXPECT_EQ(luma[y * 1280 + 300], expected[band][0]) << band;
        EXPECT_EQ(cb[(y / 2) * 640 + 150], expected[band][1]) << band;
        EXPECT_EQ(cr[(y / 2) * 640 + 150], expected[band][2]) << band;
    }
    // A wide frame: black bars beside the picture.
    FrameScalerInit(&scaler, 1920, 1080);
    yuv.assign(static_cast<size_t>(Yuv420Bytes(scaler)), 0);
    ScaleToYuv420(&scaler, b.screen.data(), b.dac, yuv.data());
    EXPECT_EQ(yuv[500 * 1920 + 100], 16);
    EXPECT_EQ(yuv[500 * 1920 + 1800], 16);
    EXPECT_EQ(yuv[10 * 1920 + 960], 235);
}

// ------------------------------------------------------------------ the WAV writer

TEST(RecorderWav, HeaderAndSamplesAsWritten)
{
    std::string path = Temp("writer.wav");
    WavFile wav;
    std::string error;
    ASSERT_TRUE(WavOpen(&wav, path, 44100, &error)) << error;
    const int16_t samples[6] = {1, -1, 32767, -32768, 256, 0};
    WavWrite(&wav, samples, 3);
    WavWriteSilence(&wav, 5000);
    ASSERT_TRUE(WavFinish(&wav, &error)) << error;
    std::string bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes.size(), 44u + 5003u * 4u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(bytes, 20), 0x00020001u);   // PCM, 2 channels
    EXPECT_EQ(Le32(bytes, 24), 44100u);
    EXPECT_EQ(Le32(bytes, 28), 44100u * 4u);
    EXPECT_EQ(Le32(bytes, 32), 0x00100004u);   // 4 bytes a frame, 16 bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(Le32(bytes, 40), 5003u * 4u);
    std::vector<int16_t> back = WavSamples(bytes);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(back[static_cast<size_t>(i)], samples[i]);
    for (size_t i = 6; i < back.size(); ++i) ASSERT_EQ(back[i], 0);
    int rate = 0;
    ASSERT_TRUE(WavRead(bytes, &rate, &back));
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(back.size(), 5003u * 2u);
    // Read back only as written: cut short, a frame too many, or mono.
    EXPECT_FALSE(WavRead(bytes.substr(0, 43), &rate, &back));
    EXPECT_FALSE(WavRead(bytes.substr(0, bytes.size() - 4), &rate, &back));
    EXPECT_FALSE(WavRead(bytes + "abcd", &rate, &back));
    std::string mono = bytes;
    mono[22] = 1;
    EXPECT_FALSE(WavRead(mono, &rate, &back));

    EXPECT_FALSE(WavOpen(&wav, "/nonexistent-folder/x.wav", 44100, &error));
    EXPECT_NE(error.find("/nonexistent-folder/x.wav"), std::string::npos);
}

TEST(RecorderProgress, BarAndLineSayDoneTotalAndTimeLeft)
{
    EXPECT_EQ(ProgressText(false, 1500, 3000, 2.0), "tessaly-record: 1500 of 3000 frames (50%), about 2 s left");
    EXPECT_EQ(ProgressText(false, 10, 0, 2.0), "tessaly-record: 10 frames");
    std::string bar = ProgressText(true, 750, 3000, 3.0);
    EXPECT_NE(bar.find("[#######-----------------------]"), std::string::npos) << bar;
    EXPECT_NE(bar.find("750/3000 frames  25%"), std::string::npos) << bar;
    EXPECT_NE(bar.find("0:09 left"), std::string::npos) << bar;
}

// ------------------------------------------------------------------ the program

TEST(RecorderProgram, HelpNamesEveryOption)
{
    RunResult r = RunProgram(RecorderBinary(), {"--help"});
    EXPECT_EQ(r.code, 0);
    for (const char *option : {"--video", "--frames", "--shot", "--contact-sheet", "--wav", "--trace", "--from",
                               "--to", "--chapters", "--fps", "--size", "--keys", "--blaster", "--silent", "--data",
                               "--no-progress", "--help", "--version"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST(RecorderProgram, VersionIsTheProjects)
{
    RunResult r = RunProgram(RecorderBinary(), {"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, std::string("tessaly-record ") + TESSALY_VERSION + "\n");
    EXPECT_EQ(r.err, "");
}

TEST(RecorderProgram, BadCommandLineExitsWithTwo)
{
    RunResult r = RunProgram(RecorderBinary(), {"--wav", "x.wav", "--fps", "100"});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("tessaly-record: --fps: 100 frames a second is above"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(RecorderProgram, OutputsThatCannotBeWrittenAreNamed)
{
    std::string file = Temp("plain-file");
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{"--wav", "/nonexistent-folder/m.wav"}, "cannot write /nonexistent-folder/m.wav (--wav)"},
        {{"--contact-sheet", "/nonexistent-folder/s.png"}, "cannot write /nonexistent-folder/s.png"},
        {{"--shot", "3:/nonexistent-folder/s.png"}, "cannot write /nonexistent-folder/s.png (--shot)"},
        {{"--trace", "/nonexistent-folder/t.txt"}, "cannot write /nonexistent-folder/t.txt"},
        {{"--video", "/nonexistent-folder/v.mp4"}, "cannot write /nonexistent-folder/v.mp4 (--video)"},
        {{"--frames", file}, "that is a file, not a folder"},
        {{"--frames", "/nonexistent-folder/frames"}, "cannot make the folder /nonexistent-folder/frames"},
        {{"--wav", Temp("")}, "that is a folder"},
        {{"--wav", Temp("m.wav"), "--data", "/nonexistent-folder"}, "--data /nonexistent-folder: cannot enter it"},
        {{"--wav", Temp("m.wav"), "--data", Temp("")}, "the show's data files are not in"},
    };
    for (const Case &c : cases) {
        RunResult r = RunProgram(RecorderBinary(), c.args);
        EXPECT_EQ(r.code, 1) << c.said;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "said: " << r.err << "\nwanted: " << c.said;
        EXPECT_EQ(r.out, "") << "the show should not have started";
    }
}

TEST(RecorderProgram, WithoutFfmpegVideoIsRefusedAndTheRestNeedsNone)
{
    // A PATH with no ffmpeg on it.
    std::string emptyDir = Temp("no-ffmpeg-here");
    mkdir(emptyDir.c_str(), 0777);
    RunResult r = Record({"--video", Temp("never.mp4")}, {"PATH=" + emptyDir});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--video needs the ffmpeg program, and there is none on the PATH"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("apt-get install ffmpeg"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--frames, --shot, --contact-sheet and --wav need no ffmpeg"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Temp("never.mp4")));

    std::string frames = Temp("frames-without-ffmpeg");
    r = Record({"--frames", frames, "--wav", Temp("no-ffmpeg.wav"), "--shot", "1:" + Temp("no-ffmpeg-shot.png"),
                "--no-progress"},
               {"PATH=" + emptyDir});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_FALSE(ListFiles(frames).empty());
    EXPECT_TRUE(Exists(Temp("no-ffmpeg-shot.png")));
}

TEST(RecorderProgram, ShotPastTheEndFails)
{
    RunResult r = Record({"--shot", "999999:" + Temp("far.png"), "--no-progress"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("--shot 999999: the show has only"), std::string::npos) << r.err;
    EXPECT_FALSE(Exists(Temp("far.png")));
}

// The --chapters list: a line per chapter (name, first frame, its time, what
// it shows) and one for the last frame, for the show as the options set it;
// each time, read as --from reads it, is that chapter's frame.
struct ChaptersCase {
    const char *name;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, long>> starts;
    long last;
};

void PrintTo(const ChaptersCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<std::pair<std::string, long>> wholeShowChapters = {
    {"throb", 1},    {"alight", 254},   {"dying", 478},    {"fan", 502},    {"wave", 1002},
    {"cube", 1202},  {"pulses", 1403},  {"credits", 1543}, {"ripple", 2533}};

const ChaptersCase chaptersCases[] = {
    {"TheWholeShow", {}, wholeShowChapters, 3022},
    {"Silent", {"--silent"}, wholeShowChapters, 3022},
    // A key waiting in the circle ends it, leaves the wave and the pulses
    // out and cuts the credits short.
    {"KeyInTheCircle",
     {"--keys", "700:x"},
     {{"throb", 1}, {"alight", 254}, {"dying", 478}, {"fan", 502}, {"wave", 701}, {"cube", 701}, {"pulses", 702},
      {"credits", 702}, {"ripple", 702}},
     702},
};

class RecorderChapters : public testing::TestWithParam<ChaptersCase> {};

TEST_P(RecorderChapters, ListsEveryChapterAndTheLastFrame)
{
    const ChaptersCase &c = GetParam();
    std::vector<std::string> args = {"--chapters"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult r = Record(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::vector<std::string> lines;
    std::stringstream text(r.out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), c.starts.size() + 1) << r.out;
    for (size_t i = 0; i <= c.starts.size(); ++i) {
        std::stringstream words(lines[i]);
        std::string name, time, title;
        long frame = 0;
        words >> name >> frame >> time;
        std::getline(words >> std::ws, title);
        if (i == c.starts.size()) {
            EXPECT_EQ(name, "last") << lines[i];
            EXPECT_EQ(frame, c.last) << lines[i];
            // The show lasts to the end of its last frame: up to the time of
            // the frame after it.
            const std::string lasts = "the show lasts ";
            size_t at = title.find(lasts);
            ASSERT_NE(at, std::string::npos) << lines[i];
            long after = 0;
            int none = -1;
            ASSERT_TRUE(ParseStart(title.substr(at + lasts.size()).c_str(), showChapters, showChapterCount, &after,
                                   &none))
                << lines[i];
            EXPECT_EQ(after, c.last + 1) << lines[i];
        } else {
            EXPECT_EQ(name, c.starts[i].first) << lines[i];
            EXPECT_EQ(frame, c.starts[i].second) << lines[i];
            EXPECT_FALSE(title.empty()) << lines[i];
        }
        // The time is the frame's as --from takes it.
        long at = 0;
        int chapter = -1;
        ASSERT_TRUE(ParseStart(time.c_str(), showChapters, showChapterCount, &at, &chapter)) << lines[i];
        EXPECT_EQ(at, frame) << lines[i];
    }
}

INSTANTIATE_TEST_SUITE_P(RecorderProgram, RecorderChapters, testing::ValuesIn(chaptersCases),
                         [](const testing::TestParamInfo<ChaptersCase> &p) { return p.param.name; });

// Options that cannot all be honoured are refused before the show, with exit
// 2 and the reason, and nothing is left behind.
TEST(RecorderProgram, ContradictoryOutputsAreRefusedBeforeTheShow)
{
    ScratchFolder here("refused");
    const std::string d = here.Path();
    struct Case {
        std::vector<std::string> args;
        const char *said;
    } cases[] = {
        {{"--video", d + "/x.mp4", "--wav", d + "/x.mp4"}, "--video " /* path */},
        {{"--shot", "10:" + d + "/a.png", "--contact-sheet", d + "/a.png"}, "--shot 10 "},
        {{"--shot", "10:" + d + "/a.png", "--shot", "20:" + d + "/./a.png"}, "--shot 10 "},
        {{"--wav", d + "/m.wav", "--trace", d + "/sub/../m.wav"}, "--wav "},
        {{"--frames", d + "/fr", "--shot", "3:" + d + "/fr/frame-000003.png"}, "is a file --frames"},
        {{"--video", d + "/x.gif"}, "ffmpeg cannot make a .gif file with the show's picture and music"},
        {{"--video", d + "/x.mpg"}, "ffmpeg cannot make a .mpg file with the show's picture and music"},
        // Stretches of the show that hold no frames, and shots outside the stretch.
        {{"--wav", d + "/m.wav", "--from", "ripple", "--to", "credits"},
         "--to credits (frame 1543) is not after --from ripple (frame 2533)"},
        {{"--frames", d + "/fr", "--from", "30", "--to", "0:20"},
         "--to 0:20 (frame 1402) is not after --from 30 (frame 2103)"},
        {{"--wav", d + "/m.wav", "--to", "throb"}, "--to throb (frame 1) is not after the show's first frame"},
        {{"--wav", d + "/m.wav", "--from", "50"}, "--from 50: it lies past the show's end; the show's last frame is 3022"},
        {{"--wav", d + "/m.wav", "--keys", "700:x", "--from", "wave", "--to", "cube"},
         "--to cube (frame 701) is not after --from wave (frame 701)"},
        {{"--shot", "100:" + d + "/s.png", "--from", "credits"},
         "--shot 100: that frame is not recorded; the range holds frames 1543 to 3022 of the show"},
        {{"--shot", "2533:" + d + "/s.png", "--from", "credits", "--to", "ripple"},
         "--shot 2533: that frame is not recorded; the range holds frames 1543 to 2532"},
        {{"--video", d + "/v.mp4", "--to", "alight", "--shot", "254:" + d + "/s.png"},
         "--shot 254: that frame is not recorded; the range holds frames 1 to 253"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back("--no-progress");
        RunResult r = Record(args);
        std::string line = args[0] + " " + args[1];
        EXPECT_EQ(r.code, 2) << line << "\n" << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << "said: " << r.err << "\nwanted: " << c.said;
        EXPECT_EQ(r.out, "") << line << ": the show should not have started";
        std::vector<std::string> left;
        for (const auto &e : std::filesystem::directory_iterator(d)) left.push_back(e.path().filename());
        EXPECT_TRUE(left.empty()) << line << " left " << left.size() << " files, such as " << left[0];
    }
}

// Every output onto a full disk: the run fails with a line that names the
// file and the reason.
TEST(RecorderProgram, FullDiskFailsTheRunAndSaysWhy)
{
    const std::vector<std::string> cases[] = {
        {"--trace", "/dev/full"}, {"--wav", "/dev/full"}, {"--shot", "5:/dev/full"}, {"--contact-sheet", "/dev/full"}};
    for (const std::vector<std::string> &c : cases) {
        std::vector<std::string> args = c;
        args.insert(args.end(), {"--silent", "--no-progress"});
        RunResult r = Record(args);
        EXPECT_EQ(r.code, 1) << c[0] << "\n" << r.err;
        size_t named = r.err.find("/dev/full");
        EXPECT_NE(named, std::string::npos) << c[0] << "\n" << r.err;
        EXPECT_NE(r.err.find("No space left on device", named), std::string::npos) << c[0] << "\n" << r.err;
    }
}

// ------------------------------------------------------------------ stops from outside

// The children of process `parent` whose program is `name`, oldest first.
std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string &name)
{
    std::vector<pid_t> found;
    for (const auto &e : std::filesystem::directory_iterator("/proc")) {
        std::string pid = e.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = ReadWholeFile("/proc/" + pid + "/stat");
        size_t close = stat.rfind(')');
        size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) != 2) continue;
        if (ppid == parent && state != 'Z' && stat.substr(open + 1, close - open - 1) == name)
            found.push_back(std::stoi(pid));
    }
    std::sort(found.begin(), found.end());
    return found;
}

bool Alive(pid_t pid)
{
    std::string stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

// What the recorder left in its folder: the outputs, and nothing of its own.
struct Recorded {
    run_program::Outcome end;
    double secondsAfterSignal = 0;
    std::vector<std::string> files;   // every entry of the folder, hidden ones too
    pid_t stopped = 0;                // the ffmpeg that was stopped, if any
    std::string wav;
};

// Records the show with --video and --wav into `dir`; once it has `ffmpegs`
// encoders running, stops the one at `stopIndex` (-1: none, 0 is the music's
// encoder, 1 the first stretch's), waits `stoppedMs`, then sends `sig` (0: none).
Recorded RecordAndStop(const std::string &dir, int stopIndex, int stoppedMs, int sig,
                       const std::vector<std::pair<std::string, std::string>> &env = {})
{
    Recorded r;
    run_program::Options options;
    options.program = RecorderBinary();
    options.args = {"--data", TESSALY_DATA_DIR, "--video", dir + "/v.mp4", "--wav", dir + "/m.wav", "--no-progress"};
    options.input = run_program::Input::null;
    // Two stretches encoded at once whatever the machine's cores, so that
    // the music's ffmpeg and two stretches' run side by side.
    options.env = {{"TESSALY_RECORD_ENCODERS", "2"}};
    options.env.insert(options.env.end(), env.begin(), env.end());
    run_program::Program program;
    if (!program.Start(options)) return r;
    // The stretches' encoders start as the frames come.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::vector<pid_t> children;
    while (std::chrono::steady_clock::now() < deadline) {
        children = ChildrenNamed(program.Pid(), "ffmpeg");
        if (children.size() >= 3) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (stopIndex >= 0 && static_cast<size_t>(stopIndex) < children.size()) {
        r.stopped = children[static_cast<size_t>(stopIndex)];
        kill(r.stopped, SIGSTOP);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(stoppedMs));
    auto signalled = std::chrono::steady_clock::now();
    if (sig) program.Signal(sig);
    r.end = program.Finish(120000);
    r.secondsAfterSignal = std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    // A program the recorder left behind would hold on for ever.
    if (r.stopped) {
        for (int i = 0; i < 100 && Alive(r.stopped); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (const auto &e : std::filesystem::directory_iterator(dir)) r.files.push_back(e.path().filename());
    std::sort(r.files.begin(), r.files.end());
    r.wav = ReadWholeFile(dir + "/m.wav");
    return r;
}

std::string Joined(const std::vector<std::string> &names)
{
    std::string all;
    for (const std::string &n : names) all += (all.empty() ? "" : " ") + n;
    return all;
}

// A signal ends the recorder within a second, whatever its ffmpegs do: in
// order for SIGINT, SIGTERM, SIGHUP and SIGQUIT (the files finished and named,
// the private folder gone, death by the signal), and for a crash (SIGSEGV) its
// programs are ended and its files removed. A WAV cut by SIGKILL still says
// in its header how much it holds.
struct SignalCase {
    const char *name;
    int sig;
    int stopIndex;   // the ffmpeg stopped first: -1 none, 0 the music's, 1 a stretch's
    bool orderly;    // the files are finished and the stop is reported
};

void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecorderSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(RecorderSignal, EndsTheRecordingPromptlyAndCleanly)
{
    const SignalCase &c = GetParam();
    ScratchFolder folder("stopped");
    Recorded r = RecordAndStop(folder.Path(), c.stopIndex, c.stopIndex >= 0 ? 1500 : 800, c.sig);
    std::string what = std::string(strsignal(c.sig)) + (c.stopIndex >= 0 ? " with an ffmpeg stopped" : "");
    if (r.stopped) kill(r.stopped, SIGKILL);
    ASSERT_TRUE(r.end.started) << what;
    EXPECT_FALSE(r.end.hung) << what << ": still running after two minutes";
    EXPECT_EQ(r.end.signal, c.sig) << what << "\n" << run_program::Describe(r.end);
    if (c.sig != SIGKILL) {
        // A second, and some room for a loaded machine.
        EXPECT_LT(r.secondsAfterSignal, 2.0) << what;
        std::printf("%s: ended %.2f s after the signal\n", what.c_str(), r.secondsAfterSignal);
    }
    if (r.stopped) {
        EXPECT_FALSE(Alive(r.stopped)) << what << ": the stopped ffmpeg was left running";
    }
    // The WAV's header says what the file holds, however the run ended.
    ASSERT_GE(r.wav.size(), 44u) << what;
    EXPECT_EQ(Le32(r.wav, 40), r.wav.size() - 44) << what;
    EXPECT_EQ(Le32(r.wav, 4), r.wav.size() - 8) << what;
    EXPECT_GT(r.wav.size(), 44u) << what;
    if (c.sig == SIGKILL) return;   // nothing can clean up after SIGKILL
    std::string files = Joined(r.files);
    EXPECT_EQ(files.find(".tessaly-record"), std::string::npos) << what << ": " << files;
    if (c.orderly) {
        EXPECT_NE(r.end.err.find("the show was stopped before its end; the files hold it up to frame"),
                  std::string::npos)
            << what << "\n" << r.end.err;
        EXPECT_TRUE(files == "m.wav v.mp4" || files == "m.wav") << what << ": " << files;
        // A video that is left holds what the message says.
        if (files == "m.wav v.mp4") {
            EXPECT_NE(r.end.err.find("v.mp4 holds the show up to frame"), std::string::npos) << r.end.err;
        }
    } else {
        EXPECT_EQ(files, "m.wav") << what << ": the empty video is no output";
    }
}

const SignalCase signalCases[] = {
    {"Sigint", SIGINT, -1, true},
    {"Sigterm", SIGTERM, -1, true},
    {"Sighup", SIGHUP, -1, true},
    {"Sigquit", SIGQUIT, -1, true},
    {"SigintWithAStretchStopped", SIGINT, 1, true},
    {"SigtermWithTheMusicStopped", SIGTERM, 0, true},
    {"SighupWithAStretchStopped", SIGHUP, 2, true},
    {"SigsegvWithAStretchStopped", SIGSEGV, 1, false},
    {"Sigkill", SIGKILL, -1, false},
};
INSTANTIATE_TEST_SUITE_P(RecorderProgram, RecorderSignal, testing::ValuesIn(signalCases),
                         [](const testing::TestParamInfo<SignalCase> &p) { return p.param.name; });

// An ffmpeg that takes no frames for the stall bound is ended, and the run
// fails saying which; the show and the other outputs go on.
TEST(RecorderProgram, StalledEncoderIsEndedAndFailsTheRun)
{
    ScratchFolder folder("stalled");
    Recorded r = RecordAndStop(folder.Path(), 2, 0, 0, {{"TESSALY_RECORD_STALL_SECONDS", "1"}});
    if (r.stopped) kill(r.stopped, SIGKILL);
    ASSERT_TRUE(r.end.started);
    ASSERT_NE(r.stopped, 0) << "no ffmpeg to stop";
    EXPECT_FALSE(r.end.hung) << "the recorder waited for the stopped ffmpeg";
    EXPECT_EQ(r.end.ExitCode(), 1) << run_program::Describe(r.end);
    EXPECT_NE(r.end.err.find("ffmpeg encoding frames 257 on of " + folder.Path("v.mp4") +
                             " took nothing in 1 s and was ended"),
              std::string::npos)
        << r.end.err;
    EXPECT_FALSE(Alive(r.stopped));
    EXPECT_EQ(Joined(r.files).find(".tessaly-record"), std::string::npos) << Joined(r.files);

    RunResult bad = Record({"--wav", folder.Path("x.wav")}, {"TESSALY_RECORD_STALL_SECONDS=5s"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("TESSALY_RECORD_STALL_SECONDS must be a number of seconds"), std::string::npos) << bad.err;
    RunResult many = Record({"--wav", folder.Path("x.wav")}, {"TESSALY_RECORD_ENCODERS=17"});
    EXPECT_EQ(many.code, 2);
    EXPECT_NE(many.err.find("TESSALY_RECORD_ENCODERS must be a number of encoders"), std::string::npos) << many.err;
}

// ------------------------------------------------------------------ its ffmpegs' share

// An ffmpeg of the test's own, found first on the PATH, the way the recorder
// looks for ffmpeg: a script that runs the shell `lines` (with "$@" the
// arguments), then the real ffmpeg.
class FrontedFfmpeg {
public:
    explicit FrontedFfmpeg(const std::string &lines) : folder_("ffmpeg")
    {
        std::string script = "#!/bin/sh\n" + lines + "\nexec '" + run_program::FindOnPath("ffmpeg") + "' \"$@\"\n";
        WriteWholeFile(folder_.Path("ffmpeg"), script);
        chmod(folder_.Path("ffmpeg").c_str(), 0755);
    }
    // The PATH that finds it first.
    std::pair<std::string, std::string> Path() const
    {
        const char *path = std::getenv("PATH");
        return {"PATH", folder_.Path() + ":" + (path ? path : "/usr/bin:/bin")};
    }

private:
    ScratchFolder folder_;
};

// The recorder with `args` after --data, in the environment `env`, with
// `steps` done as its output reaches them.
run_program::Outcome RecordWith(const std::vector<std::string> &args,
                                const std::vector<std::pair<std::string, std::string>> &env,
                                const std::vector<run_program::Step> &steps = {})
{
    run_program::Options options;
    options.program = RecorderBinary();
    options.args = {"--data", TESSALY_DATA_DIR};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.input = run_program::Input::null;
    options.env = env;
    options.steps = steps;
    options.timeoutSeconds = 120;
    return run_program::Run(options);
}

// The first stretch's encoder stops itself before it takes a frame, so that
// no stretch from the start is ever finished and, with two stretches encoded
// at once, the show is held two stretches on (its frames wait for it).
const char holdFirstStretch[] = "case \"$*\" in *part0000.mp4*) kill -STOP $$;; esac";
const std::pair<std::string, std::string> twoEncoders = {"TESSALY_RECORD_ENCODERS", "2"};

// What the recorder may not remove: a file that it did not write, nor
// anything that is not a regular file. Each case puts one (a file of the
// user's, or a device with /dev/null's numbers) where an output goes, then
// ends the run before the output is written.
struct KeptCase {
    const char *name;
    bool device;   // a device rather than a file
    enum { shotPastTheEnd, sigtermBeforeTheShot, earlySigintInTheVideo } run;
};

void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecorderKeeps : public testing::TestWithParam<KeptCase> {};

TEST_P(RecorderKeeps, WhatItDidNotWrite)
{
    const KeptCase &c = GetParam();
    ScratchFolder folder("kept");
    bool video = c.run == KeptCase::earlySigintInTheVideo;
    const std::string path = folder.Path(c.device ? (video ? "dev.mp4" : "dev.png") : (video ? "old.mp4" : "keep.png"));
    const std::string mine = "a file of the user's own\n";
    if (c.device) {
        if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "cannot make a device here (" << std::strerror(errno) << ")";
    } else {
        ASSERT_TRUE(WriteWholeFile(path, mine));
    }
    run_program::Outcome end;
    if (c.run == KeptCase::shotPastTheEnd) {
        end = RecordWith({"--shot", "999999:" + path, "--silent", "--no-progress"}, {});
        EXPECT_EQ(end.ExitCode(), 1) << run_program::Describe(end);
    } else {
        // The show is held before frame 3000, and stopped there.
        FrontedFfmpeg ffmpeg(holdFirstStretch);
        std::vector<std::string> args = {"--no-progress", "--video", video ? path : folder.Path("v.mp4")};
        if (!video) args.insert(args.end(), {"--shot", "3000:" + path});
        int sig = video ? SIGINT : SIGTERM;
        end = RecordWith(args, {ffmpeg.Path(), twoEncoders},
                         {run_program::At("BWSB modplayer loaded...done", 300, sig)});
        EXPECT_EQ(end.signal, sig) << run_program::Describe(end);
    }
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0) << path << " was removed\n" << end.err;
    if (c.device) {
        EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3)) << path << " is no longer the device";
    } else {
        EXPECT_EQ(ReadWholeFile(path), mine) << path << " was changed";
    }
}

const KeptCase keptCases[] = {
    {"ShotPastTheEndKeepsAFile", false, KeptCase::shotPastTheEnd},
    {"ShotPastTheEndKeepsADevice", true, KeptCase::shotPastTheEnd},
    {"SigtermBeforeTheShotKeepsAFile", false, KeptCase::sigtermBeforeTheShot},
    {"SigtermBeforeTheShotKeepsADevice", true, KeptCase::sigtermBeforeTheShot},
    {"EarlySigintKeepsAnOldVideo", false, KeptCase::earlySigintInTheVideo},
    {"EarlySigintKeepsAVideoDevice", true, KeptCase::earlySigintInTheVideo},
};
INSTANTIATE_TEST_SUITE_P(RecorderProgram, RecorderKeeps, testing::ValuesIn(keptCases),
                         [](const testing::TestParamInfo<KeptCase> &p) { return p.param.name; });

// A signal that comes after the show's end, while the files are finished,
// ends the recorder by the signal all the same: the joining of the video
// stops itself as it starts, and the signal comes while the recorder waits
// for it.
class RecorderSignalAtTheEnd : public testing::TestWithParam<SignalCase> {};

TEST_P(RecorderSignalAtTheEnd, EndsTheRecorderByTheSignal)
{
    const SignalCase &c = GetParam();
    ScratchFolder folder("late-signal");
    FrontedFfmpeg ffmpeg("case \"$*\" in *+faststart*) kill -STOP $$;; esac");
    run_program::Outcome end =
        RecordWith({"--video", folder.Path("v.mp4"), "--size", "320x240", "--wav", folder.Path("m.wav")}, {ffmpeg.Path()},
                   {run_program::At("tessaly-record: putting the music into", 100, c.sig)});
    EXPECT_EQ(end.signal, c.sig) << run_program::Describe(end);
    EXPECT_EQ(end.err.find("the show was stopped before its end"), std::string::npos) << end.err;
    std::vector<std::string> files;
    for (const auto &e : std::filesystem::directory_iterator(folder.Path())) files.push_back(e.path().filename());
    EXPECT_EQ(Joined(files).find(".tessaly-record"), std::string::npos) << Joined(files);
    int rate = 0;
    std::vector<int16_t> samples;
    EXPECT_TRUE(WavRead(ReadWholeFile(folder.Path("m.wav")), &rate, &samples)) << "the WAV is not finished";
    EXPECT_FALSE(samples.empty());
}

const SignalCase lateSignalCases[] = {
    {"Sigint", SIGINT, -1, true},
    {"Sigterm", SIGTERM, -1, true},
    {"Sighup", SIGHUP, -1, true},
    {"Sigquit", SIGQUIT, -1, true},
};
INSTANTIATE_TEST_SUITE_P(RecorderProgram, RecorderSignalAtTheEnd, testing::ValuesIn(lateSignalCases),
                         [](const testing::TestParamInfo<SignalCase> &p) { return p.param.name; });

// No ffmpeg the recorder starts holds a file of the recording (the trace,
// a PNG being written): each one lists the descriptors it was started with.
TEST(RecorderProgram, FfmpegsHoldNoFileOfTheRecording)
{
    ScratchFolder folder("descriptors"), notes("listed");
    const std::string log = notes.Path("descriptors.txt");
    FrontedFfmpeg listing("{ echo \"== ffmpeg $*\"; ls -l /proc/$$/fd; } >> '" + log + "' 2>&1");
    run_program::Outcome end =
        RecordWith({"--video", folder.Path("v.mp4"), "--size", "320x240", "--trace", folder.Path("t.txt"), "--frames",
                    folder.Path("f"), "--shot", "300:" + folder.Path("s.png"), "--wav", folder.Path("m.wav"),
                    "--no-progress"},
                   {listing.Path()});
    ASSERT_EQ(end.ExitCode(), 0) << run_program::Describe(end);
    std::string listed = ReadWholeFile(log);
    size_t started = 0;
    for (size_t at = listed.find("== ffmpeg"); at != std::string::npos; at = listed.find("== ffmpeg", at + 1))
        ++started;
    EXPECT_GE(started, 3u) << "the music's encoder, a stretch's and the joining ffmpeg at least";
    // One line a descriptor: "... 4 -> /path".
    std::string held;
    std::stringstream lines(listed);
    for (std::string line; std::getline(lines, line);) {
        size_t arrow = line.find(" -> ");
        if (arrow != std::string::npos && line.find(folder.Path() + "/", arrow) != std::string::npos)
            held += line.substr(arrow + 4) + "\n";
    }
    EXPECT_EQ(held, "") << "ffmpegs were started holding these";
}

// One recording of the whole show with every output, shared by the checks.
// Each check runs in a process of its own, so the recording is made once per
// build of the recorder, in a folder of the build named after the binary,
// under a lock.
class Recording : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The key: when the recorder and the data files were last changed.
        uint64_t key = 0;
        std::vector<std::string> inputs = {RecorderBinary()};
        for (const std::string &name : ListFiles(TESSALY_DATA_DIR)) inputs.push_back(TESSALY_DATA_DIR "/" + name);
        for (const std::string &path : inputs) {
            struct stat st {};
            stat(path.c_str(), &st);
            uint64_t parts[3] = {static_cast<uint64_t>(st.st_mtim.tv_sec), static_cast<uint64_t>(st.st_mtim.tv_nsec),
                                 static_cast<uint64_t>(st.st_size)};
            key = key * 31 + Fnv1a64(reinterpret_cast<const uint8_t *>(parts), sizeof parts);
        }
        // Kept in this build's own folder: other builds on the machine keep theirs.
        const std::string cache = TESSALY_PROBE_DIR "/";
        dir = cache + "tessaly-recording-" + std::to_string(key);
        int lock = open((cache + "tessaly-recording.lock").c_str(), O_RDWR | O_CREAT, 0666);
        ASSERT_GE(lock, 0);
        ASSERT_EQ(flock(lock, LOCK_EX), 0);
        if (!Exists(dir + "/done")) {
            // Recordings of earlier builds go.
            DIR *d = opendir(cache.c_str());
            while (dirent *e = d ? readdir(d) : nullptr) {
                if (std::string(e->d_name).rfind("tessaly-recording-", 0) == 0) std::filesystem::remove_all(cache + e->d_name);
            }
            if (d) closedir(d);
            mkdir(dir.c_str(), 0777);
            RunResult r = Record({"--frames", dir + "/frames", "--wav", dir + "/music.wav", "--trace",
                                  dir + "/trace.txt", "--contact-sheet", dir + "/sheet.png", "--video",
                                  dir + "/show.mp4"});
            std::ofstream(dir + "/code") << r.code;
            std::ofstream(dir + "/stdout") << r.out;
            std::ofstream(dir + "/stderr") << r.err;
            std::ofstream(dir + "/done") << "done";
        }
        flock(lock, LOCK_UN);
        close(lock);
        first.code = std::atoi(ReadWholeFile(dir + "/code").c_str());
        first.out = ReadWholeFile(dir + "/stdout");
        first.err = ReadWholeFile(dir + "/stderr");
        run = ReadTrace(ReadWholeFile(dir + "/trace.txt"));
        retraces = run.retraces;
    }
    static std::string dir;
    static RunResult first;
    static TracedRun run;
    static std::vector<Hashes> retraces;
};
std::string Recording::dir;
RunResult Recording::first;
TracedRun Recording::run;
std::vector<Hashes> Recording::retraces;

TEST_F(Recording, EndsWellAndPrintsTheIntrosText)
{
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.out.find("Autodetecting sound...Done\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("BLASTER = A220 I5 D1\n"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("Music...Keltor / Grimhold\n"), std::string::npos) << first.out;
    EXPECT_EQ(first.err.find("\r"), std::string::npos) << "no bar when stderr is a file";
    EXPECT_NE(first.err.find("tessaly-record: recorded "), std::string::npos) << first.err;
    EXPECT_FALSE(retraces.empty());
}

TEST_F(Recording, OnePngPerRetraceMatchingTheTraceExactly)
{
    std::vector<std::string> files = ListFiles(dir + "/frames");
    ASSERT_EQ(files.size(), retraces.size());
    for (size_t i = 0; i < retraces.size(); ++i) {
        std::string path = FramePng(dir + "/frames", i + 1);
        Hashes h = HashPng(path);
        ASSERT_TRUE(h == retraces[i]) << path << " does not show retrace " << i + 1 << " of the trace";
    }
}

TEST_F(Recording, SecondRunIsByteIdentical)
{
    std::string again = Temp("show-again");
    mkdir(again.c_str(), 0777);
    RunResult r = Record({"--frames", again + "/frames", "--wav", again + "/music.wav", "--trace", again + "/trace.txt",
                          "--contact-sheet", again + "/sheet.png", "--no-progress"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, first.out);
    for (const char *name : {"music.wav", "trace.txt", "sheet.png"})
        EXPECT_TRUE(ReadWholeFile(dir + "/" + name) == ReadWholeFile(again + "/" + name)) << name;
    std::vector<std::string> files = ListFiles(dir + "/frames");
    ASSERT_EQ(files, ListFiles(again + "/frames"));
    for (const std::string &f : files)
        ASSERT_TRUE(ReadWholeFile(dir + "/frames/" + f) == ReadWholeFile(again + "/frames/" + f)) << f;
}

TEST_F(Recording, SixtyFramesASecondPickTheRetracesOnScreen)
{
    std::string sixty = Temp("sixty");
    RunResult r = Record({"--frames", sixty, "--fps", "60", "--no-progress"});
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<std::string> files = ListFiles(sixty);
    ASSERT_EQ(files.size(), VideoFramesOfRetraces({60, 1}, retraces.size()));
    for (uint64_t j = 0; j < files.size(); ++j) {
        uint64_t k = RetraceOfVideoFrame({60, 1}, j);
        ASSERT_TRUE(ReadWholeFile(FramePng(sixty, j + 1)) == ReadWholeFile(FramePng(dir + "/frames", k + 1))) << j;
    }
}

// The root mean square of the samples of retraces [from, to) of the recording.
double Level(const std::vector<int16_t> &samples, uint64_t from, uint64_t to)
{
    size_t a = static_cast<size_t>(SampleAtRetrace(from, 44100)) * 2;
    size_t b = std::min(samples.size(), static_cast<size_t>(SampleAtRetrace(to, 44100)) * 2);
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
}

TEST_F(Recording, WavSpansTheRecordedRetracesAndStartsWithTheShow)
{
    std::string bytes = ReadWholeFile(dir + "/music.wav");
    ASSERT_GE(bytes.size(), 44u);
    uint64_t frames = (bytes.size() - 44) / 4;
    // From the first recorded retrace to the end of the last one.
    uint64_t want = SampleAtRetrace(retraces.size() + 1, 44100) - SampleAtRetrace(1, 44100);
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(want), 1.0);
    std::vector<int16_t> samples = WavSamples(bytes);
    // The music plays from the first frame of the show.
    EXPECT_GT(Level(samples, 0, 7), 300.0) << "the first tenth of a second is silent";
    EXPECT_GT(Level(samples, 0, retraces.size()), 1000.0);
}

// The credits' fade sends 14 volumes, 32 frames apart plus the fade's three
// retraces; the music's level follows each from its frame on.
TEST_F(Recording, WavLevelFallsWithEachVolumeStepOfTheCredits)
{
    ASSERT_EQ(run.volumes.size(), 14u);
    const int sent[14] = {59, 54, 49, 44, 39, 34, 29, 24, 19, 14, 9, 4, 4, 4};
    for (size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(run.volumes[i].second, sent[i]);
        if (i > 0) {
            EXPECT_EQ(run.volumes[i].first - run.volumes[i - 1].first, 35u) << i;
        }
    }
    std::vector<int16_t> samples = WavSamples(ReadWholeFile(dir + "/music.wav"));
    // The windows: the stretch before the first step at volume 64, then one
    // after each step, leaving out the first two retraces (the engine's ramp).
    std::vector<double> level, perVolume;
    std::vector<int> volume;
    uint64_t before = run.volumes[0].first - 35;
    level.push_back(Level(samples, before + 2, run.volumes[0].first));
    volume.push_back(64);
    for (size_t i = 0; i + 1 < 14; ++i) {
        level.push_back(Level(samples, run.volumes[i].first + 2, run.volumes[i + 1].first));
        volume.push_back(sent[i]);
    }
    for (size_t i = 0; i < level.size(); ++i) perVolume.push_back(level[i] / volume[i]);
    std::vector<double> sorted = perVolume;
    std::sort(sorted.begin(), sorted.end());
    double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < level.size(); ++i) {
        // The level stands where the volume puts it, give or take the tune's own swell.
        EXPECT_NEAR(perVolume[i] / median, 1.0, 0.15) << "window " << i << " at volume " << volume[i];
        // Each step down is heard as one: the level falls at every lower volume.
        if (i > 0 && volume[i] < volume[i - 1]) {
            EXPECT_LT(level[i], level[i - 1]) << "window " << i;
        }
    }
    EXPECT_LT(level.back(), level.front() / 10.0);
}

// The recorder plays the very show the headless program plays: the same
// trace and the same console text for the same keys.
TEST(RecorderProgram, TraceAndTextAreTheHeadlessPrograms)
{
    std::string ours = Temp("keys-recorder.txt"), theirs = Temp("keys-headless.txt");
    RunResult r = Record({"--silent", "--keys", "300:x", "--trace", ours, "--no-progress"});
    ASSERT_EQ(r.code, 0) << r.err;
    // The headless program looks for its data in the current folder.
    RunResult h = RunProgram(TESSALY_BINARY, {},
                             {"BLASTER", "TESSALY_DISPLAY=none", "TESSALY_TRACE=" + theirs, "TESSALY_KEYS=300:x"},
                             TESSALY_DATA_DIR);
    ASSERT_EQ(h.code, 1) << h.err;
    EXPECT_EQ(r.out, h.out);
    std::string trace = ReadWholeFile(ours);
    EXPECT_FALSE(trace.empty());
    EXPECT_TRUE(trace == ReadWholeFile(theirs)) << "the traces differ";
}

TEST_F(Recording, SilentRunHasSilenceOfTheSameLength)
{
    std::string path = Temp("silent.wav");
    RunResult r = Record({"--silent", "--wav", path, "--no-progress"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("BLASTER not set"), std::string::npos) << r.out;
    std::string bytes = ReadWholeFile(path);
    EXPECT_EQ(bytes.size(), ReadWholeFile(dir + "/music.wav").size());
    std::vector<int16_t> samples = WavSamples(bytes);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(Recording, ContactSheetHasOneLabelledCellPerSecond)
{
    int w = 0, h = 0;
    unsigned char *rgb = nullptr;
    ASSERT_TRUE(ReadPngRgb((dir + "/sheet.png").c_str(), &w, &h, &rgb));
    int seconds = static_cast<int>(VideoFramesOfRetraces({1, 1}, retraces.size()));
    SheetLayout layout;
    int wantW = 0, wantH = 0;
    SheetSize(layout, seconds, &wantW, &wantH);
    EXPECT_EQ(w, wantW);
    EXPECT_EQ(h, wantH);
    // The last cell holds the frame of the last whole second.
    uint64_t k = RetraceOfVideoFrame({1, 1}, static_cast<uint64_t>(seconds - 1));
    int pw = 0, ph = 0;
    unsigned char *pixels = nullptr;
    uint8_t dac[768];
    ASSERT_TRUE(ReadPalettedPng(FramePng(dir + "/frames", k + 1).c_str(), &pw, &ph, &pixels, dac));
    FrameScaler scaler;
    FrameScalerInit(&scaler, layout.thumbWidth, layout.thumbHeight);
    std::vector<uint8_t> thumb(static_cast<size_t>(layout.thumbWidth * layout.thumbHeight * 3));
    ScaleToRgb(&scaler, pixels, dac, thumb.data());
    int column = (seconds - 1) % layout.columns, row = (seconds - 1) / layout.columns;
    int x0 = layout.margin + column * (layout.thumbWidth + layout.margin);
    int y0 = layout.margin + row * (layout.thumbHeight + layout.labelHeight + layout.margin);
    for (int y = 0; y < layout.thumbHeight; ++y) {
        ASSERT_EQ(std::memcmp(&rgb[((y0 + y) * w + x0) * 3], &thumb[static_cast<size_t>(y * layout.thumbWidth * 3)],
                              static_cast<size_t>(layout.thumbWidth) * 3),
                  0)
            << "row " << y;
    }
    std::free(pixels);
    std::free(rgb);
}

TEST_F(Recording, FfprobeSeesTheShowAsVideoWithSound)
{
    std::string ffprobe = run_program::FindOnPath("ffprobe");
    ASSERT_FALSE(ffprobe.empty()) << "ffprobe (package ffmpeg) is needed";
    RunResult r = RunProgram(ffprobe, {"-v", "error", "-show_entries",
                                       "stream=codec_type,codec_name,width,height,r_frame_rate,nb_frames,sample_rate,"
                                       "duration",
                                       "-of", "compact", dir + "/show.mp4"});
    ASSERT_EQ(r.code, 0) << r.err;
    // One line a stream: stream|codec_name=h264|codec_type=video|...
    std::map<std::string, std::string> v;
    std::multiset<std::string> types;
    std::stringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::map<std::string, std::string> fields;
        std::stringstream parts(line);
        std::string part;
        while (std::getline(parts, part, '|')) {
            size_t eq = part.find('=');
            if (eq != std::string::npos) fields[part.substr(0, eq)] = part.substr(eq + 1);
        }
        types.insert(fields["codec_type"]);
        for (auto &f : fields) v[fields["codec_type"] + "." + f.first] = f.second;
    }
    EXPECT_EQ(types.count("video"), 1u) << r.out;
    EXPECT_EQ(types.count("audio"), 1u) << r.out;
    EXPECT_EQ(v["video.codec_name"], "h264");
    EXPECT_EQ(v["audio.codec_name"], "aac");
    EXPECT_EQ(v["video.width"], "1280");
    EXPECT_EQ(v["video.height"], "960");
    EXPECT_EQ(v["video.r_frame_rate"], "125875/1796");
    EXPECT_EQ(v["video.nb_frames"], std::to_string(retraces.size()));
    EXPECT_EQ(v["audio.sample_rate"], "44100");
    double duration = std::atof(v["audio.duration"].c_str());
    EXPECT_NEAR(duration, static_cast<double>(retraces.size()) / retraceHz, 0.05) << r.out;
}

// A frame decoded from the video is the PNG of its retrace, scaled, give or
// take the codec's loss; and it is not its neighbour. One frame early in the
// show and one late, in different stretches of the encoding.
TEST_F(Recording, VideoFramesMatchTheirPngs)
{
    std::string ffmpeg = run_program::FindOnPath("ffmpeg");
    ASSERT_FALSE(ffmpeg.empty()) << "ffmpeg is needed";
    const uint64_t count = retraces.size();
    ASSERT_GE(count, 1u);
    std::vector<uint64_t> chosen;   // frame numbers from 1
    for (uint64_t from : {std::min<uint64_t>(300, count - 1), count > 600 ? count - 300 : count - 1}) {
        // The first frame from there on whose picture differs from the one before.
        uint64_t k = std::max<uint64_t>(from, 1);
        while (k < count && retraces[k] == retraces[k - 1]) ++k;
        chosen.push_back(k < count ? k + 1 : 1);
    }
    for (uint64_t frame : chosen) {
        std::string out = Temp("decoded-" + std::to_string(frame) + ".png");
        char select[64];
        std::snprintf(select, sizeof select, "select=eq(n\\,%llu)", static_cast<unsigned long long>(frame - 1));
        RunResult r = RunProgram(ffmpeg, {"-v", "error", "-i", dir + "/show.mp4", "-vf", select, "-frames:v", "1",
                                          "-pix_fmt", "rgb24", "-y", out});
        ASSERT_EQ(r.code, 0) << r.err;
        int w = 0, h = 0;
        unsigned char *decoded = nullptr;
        ASSERT_TRUE(ReadPngRgb(out.c_str(), &w, &h, &decoded));
        ASSERT_EQ(w, 1280);
        ASSERT_EQ(h, 960);

        // Each screen pixel of the PNG against the middle of its 4 x 4.8 block.
        auto meanError = [&](uint64_t png) {
            int pw = 0, ph = 0;
            unsigned char *pixels = nullptr;
            uint8_t dac[768];
            if (!ReadPalettedPng(FramePng(dir + "/frames", png).c_str(), &pw, &ph, &pixels, dac)) return 1e9;
            double sum = 0;
            for (int y = 0; y < 200; ++y) {
                for (int x = 0; x < 320; ++x) {
                    int ox = x * 4 + 2, oy = static_cast<int>((y + 0.5) * 4.8);
                    for (int c = 0; c < 3; ++c)
                        sum += std::abs(decoded[(oy * 1280 + ox) * 3 + c] -
                                        DacComponentTo8(dac[pixels[y * 320 + x] * 3 + c]));
                }
            }
            std::free(pixels);
            return sum / (320.0 * 200.0 * 3.0);
        };
        // Mean error per colour component: the codec's loss, most on the
        // picture's fine lines (about 1.5 on the ray fan, 6 on the warped board).
        double own = meanError(frame);
        EXPECT_LT(own, 8.0) << "frame " << frame;
        if (frame > 1 && !(retraces[frame - 1] == retraces[frame - 2])) {
            double before = meanError(frame - 1);
            EXPECT_GT(before, own * 2) << "frame " << frame << " (error " << own << ") looks like the one before it";
        }
        if (frame < count && !(retraces[frame] == retraces[frame - 1])) {
            double after = meanError(frame + 1);
            EXPECT_GT(after, own * 2) << "frame " << frame << " (error " << own << ") looks like the one after it";
        }
        std::free(decoded);
    }
}

// ------------------------------------------------------------------ parts of the show

// The recorder's --chapters list of the show without keys: each chapter's
// first frame, and "last" for the show's last frame.
const std::map<std::string, long> &ListedChapters()
{
    static std::map<std::string, long> listed;
    if (!listed.empty()) return listed;
    RunResult r = Record({"--chapters"});
    std::stringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        std::stringstream words(line);
        std::string name;
        long frame = 0;
        if (words >> name >> frame) listed[name] = frame;
    }
    return listed;
}

// A part of the show: --from and --to (empty: none), and the frames of the
// show it holds, [first, end).
struct RangeCase {
    const char *name;
    const char *from, *to;
    uint64_t first, end;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

const RangeCase rangeCases[] = {
    {"CreditsToRipple", "credits", "ripple", 1543, 2533},
    {"SecondsToMinutesAndSeconds", "20", "0:25.5", 1402, 1788},
    {"WaveToATime", "wave", "0:20.01", 1002, 1403},
    {"CreditsToTheEnd", "credits", "", 1543, 3023},
    {"ToAPlacePastTheEnd", "ripple", "50", 2533, 3023},
    // From the show's first frame: nothing is replayed.
    {"TheFirstChapter", "throb", "alight", 1, 254},
    {"UpToATime", "", "2.5", 1, 176},
};

class RecordingRange : public Recording, public testing::WithParamInterface<RangeCase> {};

// The outputs of a part hold the frames of the show from the first frame of
// --from up to the first of --to, numbered as the show's, each the whole
// run's own; its music is the whole run's from that frame on, sample for
// sample; and the recorder ends at the part's end in order.
TEST_P(RecordingRange, HoldsTheWholeRunsFramesAndMusicOfThePart)
{
    const RangeCase &c = GetParam();
    ScratchFolder part("part");
    std::vector<std::string> range;
    if (*c.from) range.insert(range.end(), {"--from", c.from});
    if (*c.to) range.insert(range.end(), {"--to", c.to});
    const uint64_t middle = (c.first + c.end) / 2;
    std::vector<std::string> args = {"--frames", part.Path("frames"), "--wav", part.Path("part.wav"), "--shot",
                                     std::to_string(middle) + ":" + part.Path("shot.png"), "--no-progress"};
    args.insert(args.end(), range.begin(), range.end());
    RunResult r = Record(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err.find("stopped before its end"), std::string::npos) << r.err;

    std::vector<std::string> files = ListFiles(part.Path("frames"));
    ASSERT_EQ(files.size(), c.end - c.first) << "from frame " << c.first << " to " << c.end - 1;
    for (uint64_t f = c.first; f < c.end; ++f) {
        const std::string name = FramePng("", f).substr(1);
        ASSERT_EQ(files[f - c.first], name);
        ASSERT_TRUE(ReadWholeFile(part.Path("frames/" + name)) == ReadWholeFile(FramePng(dir + "/frames", f)))
            << name << " is not the whole run's";
    }
    EXPECT_TRUE(ReadWholeFile(part.Path("shot.png")) == ReadWholeFile(FramePng(dir + "/frames", middle)))
        << "--shot " << middle << " is not the show's frame " << middle;

    // The music from --from to the end is the whole run's last samples; a
    // part that ends earlier has its first ones.
    const std::vector<int16_t> whole = WavSamples(ReadWholeFile(dir + "/music.wav"));
    std::vector<int16_t> tail = WavSamples(ReadWholeFile(part.Path("part.wav")));
    const std::vector<int16_t> music = tail;
    if (c.end <= retraces.size()) {
        std::vector<std::string> fromOnly = {"--wav", part.Path("tail.wav"), "--no-progress"};
        if (*c.from) fromOnly.insert(fromOnly.end(), {"--from", c.from});
        RunResult t = Record(fromOnly);
        ASSERT_EQ(t.code, 0) << t.err;
        tail = WavSamples(ReadWholeFile(part.Path("tail.wav")));
        ASSERT_LE(music.size(), tail.size());
        EXPECT_TRUE(std::equal(music.begin(), music.end(), tail.begin())) << "the part's music is not the show's";
    }
    ASSERT_LE(tail.size(), whole.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), whole.end() - static_cast<long>(tail.size())))
        << "the music from --from on is not the whole run's";
    // From the first frame's sample to the end of the last frame's.
    const double perFrame = 44100 / retraceHz;
    EXPECT_NEAR(static_cast<double>(tail.size() / 2), static_cast<double>(retraces.size() + 1 - c.first) * perFrame,
                1.0);
    EXPECT_NEAR(static_cast<double>(music.size() / 2), static_cast<double>(c.end - c.first) * perFrame, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Recording, RecordingRange, testing::ValuesIn(rangeCases),
                         [](const testing::TestParamInfo<RangeCase> &p) { return p.param.name; });

// A video of a part holds its frames, as ffprobe counts them, and music as
// long: the credits, and the credits with the ripple to the show's end.
TEST_F(Recording, VideoOfAPartHoldsItsFrames)
{
    std::string ffprobe = run_program::FindOnPath("ffprobe");
    ASSERT_FALSE(ffprobe.empty()) << "ffprobe (package ffmpeg) is needed";
    const std::map<std::string, long> &chapters = ListedChapters();
    ASSERT_EQ(chapters.count("credits") + chapters.count("ripple") + chapters.count("last"), 3u);
    struct Part {
        std::vector<std::string> range;
        long frames;
    } parts[] = {
        {{"--from", "credits", "--to", "ripple"}, chapters.at("ripple") - chapters.at("credits")},
        {{"--from", "credits"}, chapters.at("last") + 1 - chapters.at("credits")},
    };
    for (const Part &p : parts) {
        ScratchFolder folder("part-video");
        // A small picture: the frame count is what is checked here.
        std::vector<std::string> args = {"--video", folder.Path("part.mp4"), "--size", "320x240", "--no-progress"};
        args.insert(args.end(), p.range.begin(), p.range.end());
        RunResult r = Record(args);
        ASSERT_EQ(r.code, 0) << r.err;
        RunResult video = RunProgram(ffprobe, {"-v", "error", "-count_frames", "-select_streams", "v:0",
                                               "-show_entries", "stream=nb_read_frames", "-of", "default=nw=1:nk=1",
                                               folder.Path("part.mp4")});
        ASSERT_EQ(video.code, 0) << video.err;
        EXPECT_EQ(std::atol(video.out.c_str()), p.frames) << Joined(p.range) << ": " << video.out;
        RunResult audio = RunProgram(ffprobe, {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                               "stream=duration", "-of", "default=nw=1:nk=1", folder.Path("part.mp4")});
        ASSERT_EQ(audio.code, 0) << audio.err;
        EXPECT_NEAR(std::atof(audio.out.c_str()), static_cast<double>(p.frames) / retraceHz, 0.05) << audio.out;
    }
}
}  // namespace
