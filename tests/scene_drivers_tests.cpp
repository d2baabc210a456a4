// The scene drivers of the timeline, run in this process on the headless
// stand-in with the virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fx/cube.h"
#include "fx/fire.h"
#include "fx/ray_fan.h"
#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "headless_machine.h"
#include "intro/scene_drivers.h"
#include "platform/capture.h"
#include "platform/dac.h"
#include "platform/keyboard.h"
#include "platform/machine.h"

namespace {
// Every flip passes one retrace under period pace, so the observer counts
// frames, paced or not.
struct Watch {
    int retraces = 0;
    void (*check)(Watch *) = nullptr;
    std::vector<uint8_t> kept;   // a copy of the DoubleBuffer at one retrace
    int keepAt = -1;
    int keyAt = -1;              // push keyChar at this retrace
    char keyChar = 0;
    int badBandFrames = 0;
    int waveFrames = 0;
};

void Observe(uint64_t, void *user)
{
    Watch *w = static_cast<Watch *>(user);
    if (w->retraces == w->keepAt) w->kept.assign(doubleBufferPixels, doubleBufferPixels + 64000);
    if (w->retraces == w->keyAt) KeyPush(static_cast<unsigned char>(w->keyChar));
    if (w->check) w->check(w);
    w->retraces++;
}

class SceneDrivers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        StartHeadlessMachine({.clock = clockVirtual, .pace = pacePeriod});
        ASSERT_EQ(CreateDoubleBuffer(200), 1);
        SetVideoMode(0x13);
    }
    void SetUp() override
    {
        while (KeyWaiting()) KeyRead();
        SetRetraceObserver(Observe, &watch);
    }
    void TearDown() override
    {
        SetRetraceObserver(nullptr, nullptr);
        while (KeyWaiting()) KeyRead();
    }
    static std::vector<uint8_t> Dac() { return std::vector<uint8_t>(DacBytes(), DacBytes() + 768); }
    static std::vector<uint8_t> DacOf(void (*ramp)(void))
    {
        std::vector<uint8_t> saved = Dac();
        ramp();
        std::vector<uint8_t> ramped = Dac();
        PortOut(portDacWriteIndex, 0);
        for (uint8_t b : saved) PortOut(portDacData, b);
        return ramped;
    }
    Watch watch;
};
}  // namespace

TEST(ZoomScales, PulseCycle)
{
    // Ten frames a cycle: 0.005 doubled up to 1.28, then 2.01, then 0.005.
    const double expected[] = {0.009999999776482582, 0.019999999552965164, 0.03999999910593033,
                               0.07999999821186066,  0.15999999642372131,  0.31999999284744263,
                               0.6399999856948853,   1.2799999713897705,   2.009999990463257,
                               0.004999999888241291};
    float scale = 0.005f;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (double e : expected) {
            scale = NextPulseScale(scale);
            EXPECT_EQ(static_cast<double>(scale), e) << "cycle " << cycle;
        }
    }
}

TEST(ZoomScales, GrowToFullSize)
{
    float scale = 0.005f;
    std::vector<double> frames;
    for (int n = 0; n < 224; ++n) {
        scale = NextGrowScale(scale);
        frames.push_back(scale);
    }
    EXPECT_NEAR(frames[0], 0.015, 1e-8);
    EXPECT_EQ(frames[198], 1.9949984550476074);
    EXPECT_EQ(frames[199], 2.0049984455108643);
    for (int n = 200; n < 224; ++n) EXPECT_EQ(frames[static_cast<size_t>(n)], 2.0) << n;
}

TEST_F(SceneDrivers, RewindKeepsTheScaleAndTheAngle)
{
    // "a" read in frame 3 clears the buffer and sets the counter to 4; the
    // frame then goes on with the fourth pulse scale (0.08) and the fourth
    // angle step, which a fresh start would not use. 3 + 248 frames in all.
    cubeAngle = 0.0f;
    watch.keyAt = 2;
    watch.keyChar = 'a';
    watch.keepAt = 3;
    CubeZoomScene(252, zoomPulse, 1);
    EXPECT_EQ(watch.retraces, 3 + 248);
    EXPECT_FALSE(KeyWaiting());

    ClearDoubleBuffer(0);
    cubeAngle = 0.05f + 0.05f + 0.05f;
    CubeStep(1, 255, 0, 0.08f);
    FireFilter(doubleBufferPixels, 0, 199, 1);
    std::vector<uint8_t> expected(doubleBufferPixels, doubleBufferPixels + 64000);
    EXPECT_TRUE(watch.kept == expected);
}

TEST_F(SceneDrivers, ZoomSetsTheFirePaletteAndClears)
{
    std::memset(doubleBufferPixels, 77, 64000);
    const float angle = cubeAngle;
    CubeZoomScene(3, 0, 1);   // no zoom mode: no cube, the fire still runs
    EXPECT_EQ(watch.retraces, 3);
    EXPECT_EQ(cubeAngle, angle);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(doubleBufferPixels[i], 0) << i;
    EXPECT_EQ(Dac(), DacOf(SetFirePalette));
}

TEST_F(SceneDrivers, WaveBandsStayBlack)
{
    // In every frame of the wave phase rows 0 to 31 and 168 to 199 and pixel
    // (0, 32) are 0, while the band between burns.
    watch.check = [](Watch *w) {
        if (rayPointX[rayPoints - 1] != 314) return;   // still the circle phase
        w->waveFrames++;
        bool bad = doubleBufferPixels[32 * 320] != 0;
        for (int i = 0; i < 10240 && !bad; ++i) bad = doubleBufferPixels[i] != 0;
        for (int i = 53760; i < 64001 && !bad; ++i) bad = doubleBufferPixels[i] != 0;
        int burning = 0;
        for (int i = 10241; i < 53760; ++i) burning += doubleBufferPixels[i] != 0;
        if (bad || burning == 0) w->badBandFrames++;
    };
    doubleBufferPixels[64000] = 99;   // the spare row's first byte is zeroed too
    RayFanScene();
    EXPECT_EQ(watch.retraces, 700);
    EXPECT_EQ(watch.waveFrames, 200);
    EXPECT_EQ(watch.badBandFrames, 0);
    EXPECT_EQ(Dac(), DacOf(SetBluePalette));
}

TEST_F(SceneDrivers, AWaitingKeyIsOnlyPeekedAt)
{
    // The key stays waiting: no frame of either scene runs, but their set-up
    // does, the wave points included.
    std::memset(doubleBufferPixels, 5, 64000);
    BuildCirclePoints(1.0f);
    KeyPush('k');
    RayFanScene();
    EXPECT_EQ(watch.retraces, 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(rayPointX[rayPoints - 1], 314);
    EXPECT_EQ(doubleBufferPixels[12345], 0);
    EXPECT_EQ(Dac(), DacOf(SetBluePalette));

    cubeColour = 0;
    CubeSpinScene(200);
    EXPECT_EQ(watch.retraces, 0);
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(cubeColour, 255);
    EXPECT_EQ(Dac(), DacOf(SetYellowPalette));
}

TEST_F(SceneDrivers, SpinKeepsItsOwnAngleAndTheBuffer)
{
    // A band of heat left from before burns on under the yellow palette; the
    // shared cube angle does not move.
    ClearDoubleBuffer(0);
    for (int i = 50 * 320; i < 60 * 320; ++i) doubleBufferPixels[i] = 200;
    const float angle = cubeAngle;
    watch.keepAt = 0;
    CubeSpinScene(3);
    EXPECT_EQ(watch.retraces, 3);
    EXPECT_EQ(cubeAngle, angle);
    EXPECT_GT(watch.kept[55 * 320 + 10], 150);   // far from the cube: the band, burnt once, not cleared

    // The first frame's cube is the one turned by 0.05 at scale 2.0.
    std::vector<uint8_t> band(64000, 0);
    for (int i = 50 * 320; i < 60 * 320; ++i) band[static_cast<size_t>(i)] = 200;
    std::memcpy(doubleBufferPixels, band.data(), 64000);
    RotateCube(0.05f, 0.05f, 0.05f);
    ProjectCube(2.0f);
    DrawCube();
    FireFilter(doubleBufferPixels, 0, 199, 2);
    EXPECT_TRUE(std::equal(watch.kept.begin(), watch.kept.end(), doubleBufferPixels));
}
