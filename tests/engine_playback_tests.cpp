// The music engine playing: what the output receives through the offline
// sink on the virtual clock, and through SDL's disk audio driver in real
// time (the file it writes), and a device that goes away.
#include "headless_machine.h"
#include "sound/engine/engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/headless/offline_sink.h"
#include "platform/machine.h"
#include "tests/gdm_modules.h"
#include "tests/test_files.h"
#include "tools/common/gdm_writer.h"

namespace {
constexpr int sinkRateHz = 44100;
constexpr double toneHz = 500.0;   // a 64-frame cycle played at 32,000 Hz
constexpr int16_t toneAmplitude = 16000;

// One channel holding one note of a looped sine for a whole 64-row pattern.
std::vector<uint8_t> ToneModule(void)
{
    GdmSample s;
    s.sixteenBit = true;
    s.loop = true;
    s.loopEnd = 64;
    s.c4Hz = 32000;
    for (int i = 0; i < 64; ++i) s.frames.push_back(static_cast<int16_t>(toneAmplitude * std::sin(i * 2 * M_PI / 64)));
    GdmModule m = OneNote(s);
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(WriteGdm(m, &bytes, &error)) << error;
    return bytes;
}

std::vector<int16_t> heard;   // what the offline sink got, stereo frames

void Sink(const int16_t *samples, int frames, void *)
{
    heard.insert(heard.end(), samples, samples + 2 * frames);
}

double Rms(const std::vector<int16_t> &s, size_t fromFrame, size_t toFrame)
{
    double sum = 0;
    for (size_t i = fromFrame * 2; i < toFrame * 2 && i < s.size(); ++i) sum += double(s[i]) * s[i];
    size_t n = std::min(toFrame * 2, s.size()) - fromFrame * 2;
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// The largest step between neighbouring left samples in [from, to).
int LargestStep(const std::vector<int16_t> &s, size_t fromFrame, size_t toFrame)
{
    int most = 0;
    for (size_t f = fromFrame + 1; f < toFrame; ++f) most = std::max(most, std::abs(s[2 * f] - s[2 * f - 2]));
    return most;
}

size_t FramesHeard(void)
{
    return heard.size() / 2;
}

// Moves the virtual clock on by about `seconds`.
void Pass(double seconds)
{
    double until = ClockSeconds() + seconds;
    while (ClockSeconds() < until) WaitNextTick();
}

uint16_t LoadDriver(const char *name, uint16_t bufferFrames = 4096)
{
    int16_t port = 0x220, irq = 5, dma = 1;
    return EngineLoadDriver((std::string(TESSALY_DATA_DIR) + "/" + name).c_str(), 0, 45, bufferFrames, &port, &irq,
                            &dma);
}

uint16_t LoadModule(const std::string &dir, const std::vector<uint8_t> &bytes)
{
    WriteWholeFile(dir + "/tone.gdm", bytes);
    FILE *file = std::fopen((dir + "/tone.gdm").c_str(), "rb");
    uint16_t flag = 0;
    ModuleHeader header;
    EngineLoadModule(file, 0, &flag, &header);
    std::fclose(file);
    return flag;
}

void StopSoundAsTheIntroDoes(void)
{
    EngineStopMusic();
    EngineStopOutput();
    EngineFreeModule();
    EngineUnloadDriver();
}

// The engine on the offline sink, driven by the virtual clock.
class Offline : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadlessMachine({.clock = clockVirtual});
    }
    void SetUp() override
    {
        heard.clear();
        AudioUseOfflineSink(sinkRateHz, Sink, nullptr);
    }
    void TearDown() override
    {
        StopSoundAsTheIntroDoes();
        AudioUseOfflineSink(0, nullptr, nullptr);
    }
    // Driver, module, output and music started, as StartSound does.
    void Start(const char *driver = "SB16.MSE")
    {
        ASSERT_EQ(LoadDriver(driver), 0);
        ASSERT_EQ(LoadModule(dir, ToneModule()), 0);
        ASSERT_EQ(EngineStartOutput(1, 0), 0);
        EngineStartMusic();
    }
    DataCopy folder_;
    std::string dir = folder_.Path();
};
}  // namespace

TEST_F(Offline, TheToneSoundsAtItsPitchAndLoopsPastTheSongsEnd)
{
    Start();
    Pass(20.0);   // the song is 7.7 s long
    ASSERT_GE(FramesHeard(), static_cast<size_t>(19.9 * sinkRateHz));
    // The player mixes with headroom: well under the sample's own level, well above silence.
    EXPECT_GT(Rms(heard, sinkRateHz / 10, sinkRateHz), 1000);
    for (double at : {1.0, 8.5, 16.0, 19.0}) {
        SCOPED_TRACE(at);
        size_t from = static_cast<size_t>(at * sinkRateHz);
        double level = Rms(heard, from, from + sinkRateHz / 2);
        EXPECT_NEAR(level, Rms(heard, sinkRateHz / 10, sinkRateHz), 0.02 * level);
        int crossings = 0;
        for (size_t f = from + 1; f < from + sinkRateHz / 2; ++f) crossings += (heard[2 * f - 2] < 0) != (heard[2 * f] < 0);
        EXPECT_NEAR(crossings, toneHz, 3);   // two a cycle, half a second
    }
}

TEST_F(Offline, LoudnessFollowsTheVolumeLinearlyWithoutClicks)
{
    Start();
    Pass(1.0);
    double full = Rms(heard, sinkRateHz / 4, FramesHeard());
    int steadyStep = LargestStep(heard, sinkRateHz / 4, FramesHeard());
    for (int volume : {48, 32, 16, 1, 0, 64, 0, 64, 100}) {
        SCOPED_TRACE(volume);
        size_t change = FramesHeard();
        EngineSetMusicVolume(static_cast<uint8_t>(volume));
        Pass(0.3);
        // 5 ms on, the new loudness holds.
        size_t settled = change + sinkRateHz * 5 / 1000 + 1;
        double expected = full * std::min(volume, 64) / 64.0;
        EXPECT_NEAR(Rms(heard, settled, FramesHeard()), expected, 0.01 * full + 2);
        EXPECT_LE(LargestStep(heard, change - 1, settled + 1), steadyStep + 2) << "a click at the change";
    }
}

TEST_F(Offline, StoppedMusicAndNoChannelsAreSilent)
{
    Start();
    Pass(0.5);
    EXPECT_GT(Rms(heard, 0, FramesHeard()), 1000);
    EngineStopMusic();
    size_t stopped = FramesHeard();
    Pass(0.5);
    EXPECT_EQ(Rms(heard, stopped, FramesHeard()), 0);
    EngineStartMusic();
    size_t again = FramesHeard();
    Pass(0.5);
    EXPECT_GT(Rms(heard, again, FramesHeard()), 1000);
    ASSERT_EQ(EngineStartOutput(0, 0), 0);
    size_t none = FramesHeard();
    Pass(0.5);
    // The player leaves the channels out from its next tick (20 ms a tick here).
    EXPECT_EQ(Rms(heard, none + sinkRateHz / 40, FramesHeard()), 0);
    EngineStopOutput();
    EngineFreeModule();
    size_t freed = FramesHeard();
    Pass(0.2);
    EXPECT_EQ(Rms(heard, freed, FramesHeard()), 0);
}

TEST_F(Offline, AnEightBitMonoCardSoundsLikeOne)
{
    Start("SB1X.MSE");
    Pass(1.0);
    EXPECT_GT(Rms(heard, 0, FramesHeard()), 1000);
    for (size_t f = 0; f < FramesHeard(); ++f) {
        ASSERT_EQ(heard[2 * f], heard[2 * f + 1]) << f;
        ASSERT_EQ(heard[2 * f] % 256, 0) << f;
    }
}

// SDL's disk driver writes what the device plays to a file, in real time.
TEST(DiskAudio, TheFileHoldsTheMusicAndFollowsTheVolume)
{
    DataCopy dirFolder;
    std::string dir = dirFolder.Path();
    std::string file = dir + "/out.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    ASSERT_EQ(LoadDriver("SB16.MSE", 1024), 0);
    ASSERT_EQ(LoadModule(dir, ToneModule()), 0);
    ASSERT_EQ(EngineStartOutput(1, 0), 0);
    EngineStartMusic();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EngineSetMusicVolume(32);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EngineSetMusicVolume(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    StopSoundAsTheIntroDoes();

    std::string raw = ReadWholeFile(file);
    std::vector<int16_t> s(raw.size() / 2);
    std::memcpy(s.data(), raw.data(), s.size() * 2);
    const size_t rate = 45000;   // the SB16 driver takes the 45 kHz asked for
    size_t frames = s.size() / 2;
    ASSERT_GT(frames, rate * 2) << "the device wrote " << frames << " frames";
    // The music starts where the output was started; then three parts.
    size_t start = 0;
    while (start < frames && s[2 * start] == 0 && s[2 * start + 1] == 0) ++start;
    auto part = [&](double from, double to) {
        return Rms(s, start + static_cast<size_t>(from * rate), start + static_cast<size_t>(to * rate));
    };
    double full = part(0.1, 0.6);
    EXPECT_GT(full, 1000);
    EXPECT_NEAR(part(1.0, 1.4) / full, 0.5, 0.03);
    EXPECT_EQ(part(1.9, 2.3), 0);
}

// A device that goes away (here: SDL's disk driver cannot write to /dev/full)
// is closed at the next poll, and the engine goes on without it.
TEST(DeviceGone, IsClosedAndTheEngineGoesOn)
{
    DataCopy dirFolder;
    std::string dir = dirFolder.Path();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/full", 1);
    ASSERT_EQ(LoadDriver("SB16.MSE", 1024), 0);
    ASSERT_EQ(LoadModule(dir, ToneModule()), 0);
    ASSERT_EQ(EngineStartOutput(1, 0), 0);
    EngineStartMusic();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (AudioIsOpen() && std::chrono::steady_clock::now() < deadline) {
        MachinePoll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(AudioIsOpen(), 0);
    EngineSetMusicVolume(20);
    EngineStartMusic();
    StopSoundAsTheIntroDoes();
    EXPECT_EQ(AudioIsOpen(), 0);
}
