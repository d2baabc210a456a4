// The ray fan: its point builders and its step.
#include <gtest/gtest.h>

#include "fx/ray_fan.h"
#include "gfx/double_buffer.h"

namespace {
class RayFan : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CreateDoubleBuffer(200), 1); }
    void SetUp() override
    {
        ClearDoubleBuffer(0);
        rayDegree = 0;
        rayPhase = 0.0f;
    }
    static int Pixel(int x, int y) { return doubleBufferPixels[y * 320 + x]; }
};
}  // namespace

TEST_F(RayFan, WavePoints)
{
    BuildWavePoints();
    const int16_t firstX[] = {0, 5, 10, 16, 21, 26, 32};
    const int16_t firstY[] = {0, 8, 16, 23, 29, 34, 38, 39, 39, 38};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(rayPointX[i], firstX[i]) << i;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(rayPointY[i], firstY[i]) << i;
    for (int i = 0; i < rayPoints; i += 3) EXPECT_EQ(rayPointX[i], 16 * i / 3) << i;
    EXPECT_EQ(rayPointX[59], 314);
    for (int i : {15, 30, 45}) EXPECT_EQ(rayPointY[i], 0) << i;
    int low = 0, high = 0;
    for (int i = 0; i < rayPoints; ++i) {
        low = std::min<int>(low, rayPointY[i]);
        high = std::max<int>(high, rayPointY[i]);
    }
    EXPECT_EQ(low, -39);
    EXPECT_EQ(high, 39);
}

TEST_F(RayFan, FirstStepAfterTheWave)
{
    // Degree 1 and phase 0.05 give h = 100 + 2; the offsets have moved one
    // place, so ray 0 ends at (0, 102 + 8) and ray 59 at (314, 102 + 0). Both
    // are x-major and stop a row short of their ends: (0, 109) in colour 100
    // and (314, 101) in colour 160; (314, 102) is the end of segment 58.
    BuildWavePoints();
    RayFanStep(1);
    EXPECT_EQ(rayDegree, 1);
    EXPECT_EQ(rayPhase, 0.05f);
    EXPECT_EQ(rayPointY[0], 8);
    EXPECT_EQ(rayPointY[59], 0);
    EXPECT_EQ(Pixel(0, 109), 100);
    EXPECT_EQ(Pixel(0, 110), 100);   // segment 0 starts there
    EXPECT_EQ(Pixel(314, 101), 160);
    EXPECT_EQ(Pixel(314, 102), 158);
    EXPECT_EQ(Pixel(160, 100), 160);   // every ray starts at the centre; the last one drawn wins
    EXPECT_EQ(Pixel(0, 111), 0);
}

TEST_F(RayFan, TwoStepsInOneCall)
{
    BuildWavePoints();
    RayFanStep(2);
    EXPECT_EQ(rayDegree, 2);
    EXPECT_EQ(rayPhase, 0.05f + 0.05f);
    EXPECT_EQ(rayPointY[0], 16);
    RayFanStep(0);
    RayFanStep(-1);
    EXPECT_EQ(rayDegree, 2);
}

TEST_F(RayFan, DegreeWrapsAfter359)
{
    BuildWavePoints();
    rayDegree = 358;
    RayFanStep(1);
    EXPECT_EQ(rayDegree, 359);
    RayFanStep(1);
    EXPECT_EQ(rayDegree, 0);
}

TEST_F(RayFan, HeightsComeBackAfterSixtyTurns)
{
    BuildWavePoints();
    int16_t before[rayPoints];
    for (int i = 0; i < rayPoints; ++i) before[i] = rayPointY[i];
    RotateWaveHeights();
    for (int i = 0; i < rayPoints; ++i) EXPECT_EQ(rayPointY[i], before[(i + 1) % rayPoints]);
    for (int n = 1; n < rayPoints; ++n) RotateWaveHeights();
    for (int i = 0; i < rayPoints; ++i) EXPECT_EQ(rayPointY[i], before[i]);
}

TEST_F(RayFan, CirclePoints)
{
    // Factor 1: once round a circle of radius 50; T truncates toward zero, so
    // the columns run 111 to 210. Factor 0.5 spreads the points over half of it.
    BuildCirclePoints(1.0f);
    EXPECT_EQ(rayPointX[0], 210);
    EXPECT_EQ(rayPointY[0], 0);
    EXPECT_EQ(rayPointX[15], 160);   // 90 degrees
    EXPECT_EQ(rayPointY[15], 49);
    int left = 320, right = 0;
    for (int i = 0; i < rayPoints; ++i) {
        left = std::min<int>(left, rayPointX[i]);
        right = std::max<int>(right, rayPointX[i]);
    }
    EXPECT_EQ(left, 111);
    EXPECT_EQ(right, 210);

    BuildCirclePoints(0.5f);
    for (int i = 0; i < rayPoints; ++i) EXPECT_GE(rayPointY[i], 0) << i;   // angles 0 to 177 degrees
    EXPECT_EQ(rayPointX[30], 160);
    EXPECT_EQ(rayPointY[30], 49);
}
