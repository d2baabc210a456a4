// The rotating wireframe cube.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "fx/cube.h"
#include "gfx/double_buffer.h"

namespace {
class Cube : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CreateDoubleBuffer(200), 1); }
    void SetUp() override
    {
        ClearDoubleBuffer(0);
        cubeAngle = 0.0f;
        cubeColour = 0;
    }
    static int CountColour(uint8_t colour)
    {
        int n = 0;
        for (int i = 0; i < 64000; ++i) n += doubleBufferPixels[i] == colour;
        return n;
    }
};

struct Corner {
    int x, y;
};

struct FirstStepCase {
    float scale;
    Corner screen[8];
};

// The first step from the start turns the cube by 0.05 about all three axes.
// Scale 1.0 worked by hand from the rotated corners: T(x * 256 / (z + 512) + 160).
const CubePoint firstStepRotated[8] = {
    {-49, -54, 44}, {49, -49, 49}, {44, 49, 54}, {-54, 44, 49},
    {-49, 49, -49}, {-44, -49, -54}, {54, -44, -49}, {49, 54, -44},
};

const FirstStepCase firstStepCases[] = {
    {0.005f, {{159, 99}, {160, 99}, {160, 100}, {159, 100}, {159, 100}, {159, 99}, {160, 99}, {160, 100}}},
    {1.0f, {{137, 75}, {182, 77}, {179, 122}, {135, 120}, {132, 127}, {135, 72}, {189, 75}, {186, 129}}},
    {2.0f, {{114, 50}, {204, 55}, {199, 144}, {110, 140}, {105, 154}, {110, 45}, {219, 51}, {213, 159}}},
};
}  // namespace

TEST_F(Cube, FirstStepCorners)
{
    for (const FirstStepCase &c : firstStepCases) {
        cubeAngle = 0.0f;
        CubeStep(1, 255, 0, c.scale);
        EXPECT_EQ(cubeAngle, 0.05f);
        for (int i = 0; i < 8; ++i) {
            EXPECT_EQ(rotatedPoints[i].x, firstStepRotated[i].x) << "corner " << i;
            EXPECT_EQ(rotatedPoints[i].y, firstStepRotated[i].y) << "corner " << i;
            EXPECT_EQ(rotatedPoints[i].z, firstStepRotated[i].z) << "corner " << i;
            EXPECT_EQ(screenPoints[i].x, c.screen[i].x) << "scale " << c.scale << " corner " << i;
            EXPECT_EQ(screenPoints[i].y, c.screen[i].y) << "scale " << c.scale << " corner " << i;
        }
    }
}

TEST_F(Cube, AngleZeroLeavesTheModelAlone)
{
    RotateCube(0.0f, 0.0f, 0.0f);
    const CubePoint model[8] = {{-50, -50, 50}, {50, -50, 50}, {50, 50, 50}, {-50, 50, 50},
                                {-50, 50, -50}, {-50, -50, -50}, {50, -50, -50}, {50, 50, -50}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(rotatedPoints[i].x, model[i].x);
        EXPECT_EQ(rotatedPoints[i].y, model[i].y);
        EXPECT_EQ(rotatedPoints[i].z, model[i].z);
    }
    ProjectCube(1.0f);
    EXPECT_EQ(screenPoints[0].x, 137);   // T(-50 * 256 / 562 + 160)
    EXPECT_EQ(screenPoints[0].y, 77);    // T(-50 * 256 / 562 + 100)
}

TEST_F(Cube, DrawsTwelveEdgesBetweenTheCorners)
{
    // At angle 0 and scale 1 the near face (z = -50, d = 462) is the square
    // (132, 72) to (187, 127); the far face (d = 562) is (137, 77) to
    // (182, 122). Row 72 holds only the near top edge (5, 6), column 132 only
    // the near left edge (5, 4).
    RotateCube(0.0f, 0.0f, 0.0f);
    ProjectCube(1.0f);
    cubeColour = 7;
    DrawCube();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(doubleBufferPixels[screenPoints[i].y * 320 + screenPoints[i].x], 7) << i;
    for (int x = 0; x < 320; ++x) EXPECT_EQ(doubleBufferPixels[72 * 320 + x], x >= 132 && x <= 187 ? 7 : 0) << x;
    for (int y = 0; y < 200; ++y) EXPECT_EQ(doubleBufferPixels[y * 320 + 132], y >= 72 && y <= 127 ? 7 : 0) << y;
    EXPECT_EQ(doubleBufferPixels[100 * 320 + 160], 0);   // the centre stays empty
    EXPECT_EQ(CountColour(7) + CountColour(0), 64000);
}

TEST_F(Cube, StepCounts)
{
    // No steps: only the colour changes. Three steps: three cubes, the angle
    // three steps on.
    CubeStep(0, 0x1FE, 0, 2.0f);
    EXPECT_EQ(cubeColour, 0xFE);
    EXPECT_EQ(cubeAngle, 0.0f);
    EXPECT_EQ(CountColour(0), 64000);

    CubeStep(3, 255, 0, 2.0f);
    EXPECT_EQ(cubeAngle, 0.05f + 0.05f + 0.05f);
    const int threeCubes = CountColour(255);

    ClearDoubleBuffer(0);
    cubeAngle = 0.05f + 0.05f;
    CubeStep(1, 255, 0, 2.0f);
    const int lastCube = CountColour(255);
    EXPECT_GT(threeCubes, lastCube);
}

TEST_F(Cube, EraseClearsExactlyWhatWasDrawn)
{
    // Over a background of 9, erase = 1 leaves 0 exactly on the cube's
    // pixels; erase = 2 erases nothing.
    std::memset(doubleBufferPixels, 9, 64000);
    CubeStep(1, 255, 2, 2.0f);
    std::set<int> cubePixels;
    for (int i = 0; i < 64000; ++i)
        if (doubleBufferPixels[i] == 255) cubePixels.insert(i);
    EXPECT_FALSE(cubePixels.empty());

    std::memset(doubleBufferPixels, 9, 64000);
    cubeAngle = 0.0f;
    CubeStep(1, 255, 1, 2.0f);
    for (int i = 0; i < 64000; ++i) {
        const int expected = cubePixels.count(i) ? 0 : 9;
        ASSERT_EQ(doubleBufferPixels[i], expected) << "index " << i;
    }
}
