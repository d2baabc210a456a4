// Polygon shapes: tables, rotation, scale, move, outlines and the line clipper.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "gfx/double_buffer.h"
#include "gfx/polygon.h"
#include "gfx/screen.h"

namespace {
int CountPixels(const uint8_t *pixels, uint8_t colour)
{
    int n = 0;
    for (int i = 0; i < 64000; ++i) n += pixels[i] == colour;
    return n;
}
}  // namespace

// ---- ClipLine ----

struct ClipCase {
    const char *name;
    int16_t in[4];
    int16_t result;
    int16_t out[4];
};

class Clip : public testing::TestWithParam<ClipCase> {};

TEST_P(Clip, AgainstTheDefaultWindow)
{
    const ClipCase &c = GetParam();
    int16_t x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    EXPECT_EQ(ClipLine(&x1, &y1, &x2, &y2), c.result);
    EXPECT_EQ(x1, c.out[0]);
    EXPECT_EQ(y1, c.out[1]);
    EXPECT_EQ(x2, c.out[2]);
    EXPECT_EQ(y2, c.out[3]);
}

INSTANTIATE_TEST_SUITE_P(
    Polygon, Clip,
    testing::Values(
        ClipCase{"BothInside", {5, 6, 300, 190}, 1, {5, 6, 300, 190}},
        ClipCase{"AcrossTheWholeWindow", {-10, 100, 400, 100}, 1, {0, 100, 319, 100}},
        // Right of and below: x = 319 crosses at y = 168 (inside); y = 199 at
        // x = 379 (outside), so the right border is kept.
        ClipCase{"RightAndBelow", {10, 10, 400, 210}, 1, {10, 10, 319, 168}},
        // x = 319 crosses at 3.99 + 0.5: rounded to the nearest row, 4.
        ClipCase{"CrossingRoundsToNearest", {0, 0, 400, 5}, 1, {0, 0, 319, 4}},
        // Both crossings lie on the window: (319, 199) from the right border,
        // then (318, 199) from the bottom one replaces it.
        ClipCase{"BottomCrossingReplacesTheRightOne", {0, 0, 320, 200}, 1, {0, 0, 318, 199}},
        ClipCase{"BothLeft", {-5, -5, -1, 300}, 0, {-5, -5, -1, 300}},
        ClipCase{"BothBelow", {5, 250, 300, 200}, 0, {5, 250, 300, 200}},
        ClipCase{"CutsTheCorner", {-20, 50, 50, -20}, 1, {0, 30, 30, 0}},
        ClipCase{"PassesTheCornerOutside", {-20, 10, 10, -20}, 0, {-20, 10, 10, -20}},
        ClipCase{"VerticalCutAtTheBottom", {100, 100, 100, 300}, 1, {100, 100, 100, 199}},
        // Only point 1 moves: the second crossing rounds to -7, outside, the
        // first truncates -0.72 to 0, inside. Point 2 stays outside.
        ClipCase{"CornerCaseOneEndStaysOutside", {-40, 5, 5, -2}, 1, {0, 0, 5, -2}}),
    [](const testing::TestParamInfo<ClipCase> &p) { return std::string(p.param.name); });

TEST(Polygon, ClipLineUsesTheWindowAsSetByTheCaller)
{
    const ClipWindow saved = clipWindow;
    clipWindow = {100, 50, 200, 150};
    int16_t x1 = 50, y1 = 100, x2 = 150, y2 = 100;
    EXPECT_EQ(ClipLine(&x1, &y1, &x2, &y2), 1);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 100);
    EXPECT_EQ(x2, 150);
    clipWindow = saved;
}

// ---- Tables and rotation ----

TEST(Polygon, TablesUseThreePointOneFourOneFiveNine)
{
    InitPolygonTables();
    EXPECT_EQ(cosTable[0], 1.0f);
    EXPECT_EQ(sinTable[0], 0.0f);
    EXPECT_EQ(sinTable[90], 1.0f);
    // Not 0, as they would be with the full pi.
    EXPECT_NEAR(cosTable[90], 1.3e-6, 0.05e-6);
    EXPECT_NEAR(sinTable[180], 2.65e-6, 0.05e-6);
    EXPECT_NEAR(sinTable[360], -5.3e-6, 0.05e-6);
}

TEST(Polygon, RotationWithTheTablesStillZeroCollapsesTheShape)
{
    std::memset(cosTable, 0, sizeof cosTable);
    std::memset(sinTable, 0, sizeof sinTable);
    PolygonVertex v[2] = {{3.5f, -2.0f}, {10.0f, 7.0f}};
    Polygon p = {15, 0, 0, 0, 100, 100, 2, v};
    RotatePolygon(&p, 45);
    for (const PolygonVertex &vertex : v) {
        EXPECT_EQ(vertex.x, 0.0f);
        EXPECT_EQ(vertex.y, 0.0f);
    }
}

struct RotationCase {
    int16_t angle;
    int entry;
};

class Rotation : public testing::TestWithParam<RotationCase> {};

// The vertex (1, 0) turned by an angle lands on (cos, sin) of its table entry.
TEST_P(Rotation, UsesTheTableEntry)
{
    InitPolygonTables();
    PolygonVertex v[1] = {{1.0f, 0.0f}};
    Polygon p = {15, 0, 0, 0, 0, 0, 1, v};
    RotatePolygon(&p, GetParam().angle);
    EXPECT_EQ(v[0].x, cosTable[GetParam().entry]);
    EXPECT_EQ(v[0].y, sinTable[GetParam().entry]);
}

INSTANTIATE_TEST_SUITE_P(Polygon, Rotation,
                         testing::Values(RotationCase{-90, 270}, RotationCase{360, 360}, RotationCase{-360, 0},
                                         RotationCase{0, 0}, RotationCase{90, 90}, RotationCase{-1, 359}),
                         [](const testing::TestParamInfo<RotationCase> &p) {
                             const int a = p.param.angle;
                             return (a < 0 ? "Minus" + std::to_string(-a) : std::to_string(a)) + "Degrees";
                         });

TEST(Polygon, PositiveAnglesTurnClockwiseOnTheScreenAndAccumulate)
{
    InitPolygonTables();
    PolygonVertex v[1] = {{10.0f, 0.0f}};
    Polygon p = {15, 0, 0, 0, 0, 0, 1, v};
    RotatePolygon(&p, 90);   // right -> down (y grows downwards)
    EXPECT_NEAR(v[0].x, 0.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 10.0f, 1e-4);
    RotatePolygon(&p, 90);   // down -> left
    EXPECT_NEAR(v[0].x, -10.0f, 1e-4);
    EXPECT_NEAR(v[0].y, 0.0f, 1e-4);
}

TEST(Polygon, ScaleChangesTheVerticesAndMoveThePosition)
{
    PolygonVertex v[2] = {{1.5f, -2.0f}, {-3.0f, 4.25f}};
    Polygon p = {15, 0, 0, 0, 100, 50, 2, v};
    ScalePolygon(&p, 2.0f);
    EXPECT_EQ(v[0].x, 3.0f);
    EXPECT_EQ(v[0].y, -4.0f);
    EXPECT_EQ(v[1].x, -6.0f);
    EXPECT_EQ(v[1].y, 8.5f);
    MovePolygon(&p, -30, 7);
    EXPECT_EQ(p.x, 70);
    EXPECT_EQ(p.y, 57);
    EXPECT_EQ(v[0].x, 3.0f);
}

// ---- Outlines ----

// Where an outline is drawn: the DoubleBuffer or screen memory.
struct DrawForm {
    const char *name;
    void (*draw)(const Polygon *);
    bool toScreen;
};

class Outline : public testing::TestWithParam<DrawForm> {
  protected:
    void SetUp() override
    {
        ASSERT_EQ(CreateDoubleBuffer(200), 1);
        std::memset(screenMemory, 0, 64000);
        std::memset(doubleBufferPixels + 64000, 0x55, 320);
        pixels = GetParam().toScreen ? screenMemory : doubleBufferPixels;
    }
    void TearDown() override { FreeDoubleBuffer(); }
    uint8_t At(int x, int y) const { return pixels[y * 320 + x]; }
    uint8_t *pixels = nullptr;
};

TEST_P(Outline, OpenAndClosedShapes)
{
    // A square of side 10 at (50, 50): 3 edges when open, 4 when closed.
    PolygonVertex square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct {
        int16_t count, closed;
        int pixels;
    } cases[] = {
        {4, 0, 31},   // top, right and bottom: 3 x 11 less 2 shared corners
        {4, 1, 40},   // and the left edge: 9 more
        {1, 1, 1},    // a closed single vertex: one pixel
        {1, 0, 0},    // an open single vertex: no edge
        {0, 1, 0},    // no vertex: nothing (no vertex 0 is read)
        {2, 0, 11},   // one edge
        {2, 1, 11},   // the same edge back again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count) + " closed " + std::to_string(c.closed));
        std::memset(pixels, 0, 64000);
        Polygon p = {0x10C, 0, c.closed, 0, 50, 50, c.count, square};
        GetParam().draw(&p);
        EXPECT_EQ(CountPixels(pixels, 0x0C), c.pixels);
        EXPECT_EQ(CountPixels(pixels, 0), 64000 - c.pixels);
        if (c.count == 4) {
            EXPECT_EQ(At(50, 55), c.closed ? 0x0C : 0);
        }
        if (c.pixels > 0) {
            EXPECT_EQ(At(50, 50), 0x0C);
        }
    }
}

TEST_P(Outline, ScreenPointsTruncateTowardZero)
{
    PolygonVertex v[1] = {{-2.9f, 3.9f}};
    Polygon p = {7, 0, 1, 0, 100, 100, 1, v};
    GetParam().draw(&p);
    EXPECT_EQ(At(98, 103), 7);
    EXPECT_EQ(CountPixels(pixels, 7), 1);
}

TEST_P(Outline, OffTheScreenNothingIsWrittenOutside)
{
    // Edges that leave the screen on every side; in the clipped forms one
    // edge is ClipLine's corner case, whose second end stays outside.
    PolygonVertex v[4] = {{-40, 5}, {5, -2}, {400, 300}, {-100, 250}};
    Polygon p = {9, 0, 1, 0, 0, 0, 4, v};
    GetParam().draw(&p);
    EXPECT_EQ(doubleBufferPixels[64000], 0x55) << "the spare row is never drawn";
    EXPECT_EQ(doubleBufferPixels[64319], 0x55);
    EXPECT_GT(CountPixels(pixels, 9), 0);
    if (std::string(GetParam().name).find("Clipped") != std::string::npos) {
        EXPECT_EQ(At(0, 0), 9) << "the corner case's moved end";
    }
}

TEST_P(Outline, ClippedFormsKeepInsideTheWindow)
{
    const ClipWindow saved = clipWindow;
    clipWindow = {100, 50, 200, 150};
    PolygonVertex v[2] = {{-100, 0}, {100, 0}};
    Polygon p = {9, 0, 0, 0, 150, 100, 2, v};
    GetParam().draw(&p);
    clipWindow = saved;
    const bool clipped = std::string(GetParam().name).find("Clipped") != std::string::npos;
    for (int x = 0; x < 320; ++x) {
        const bool inWindow = x >= 100 && x <= 200;
        const bool inLine = x >= 50 && x <= 250;
        ASSERT_EQ(At(x, 100), (clipped ? inWindow : inLine) ? 9 : 0) << x;
    }
    EXPECT_EQ(CountPixels(pixels, 9), clipped ? 101 : 201);
}

INSTANTIATE_TEST_SUITE_P(Polygon, Outline,
                         testing::Values(DrawForm{"DrawPolygon", DrawPolygon, false},
                                         DrawForm{"DrawPolygonClipped", DrawPolygonClipped, false},
                                         DrawForm{"DrawPolygonToScreen", DrawPolygonToScreen, true},
                                         DrawForm{"DrawPolygonClippedToScreen", DrawPolygonClippedToScreen, true}),
                         [](const testing::TestParamInfo<DrawForm> &p) { return std::string(p.param.name); });

TEST(Polygon, ClippedCornerCaseDrawsOnlyThePixelsOnTheScreen)
{
    // ClipLine leaves (0, 0)-(5, -2): an x-major line whose last three pixels
    // fall on row -1 and are skipped.
    std::memset(screenMemory, 0, 64000);
    PolygonVertex v[2] = {{-40, 5}, {5, -2}};
    Polygon p = {9, 0, 0, 0, 0, 0, 2, v};
    DrawPolygonClippedToScreen(&p);
    EXPECT_EQ(CountPixels(screenMemory, 9), 3);
    EXPECT_EQ(screenMemory[0], 9);
    EXPECT_EQ(screenMemory[1], 9);
    EXPECT_EQ(screenMemory[2], 9);
}

TEST(Polygon, ClipWindowBorderOnTheScreen)
{
    const ClipWindow saved = clipWindow;
    clipWindow = {10, 20, 30, 40};
    std::memset(screenMemory, 0, 64000);
    DrawClipWindow(0x1FE);
    clipWindow = saved;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const bool border = (x >= 10 && x <= 30 && (y == 20 || y == 40)) || (y >= 20 && y <= 40 && (x == 10 || x == 30));
            ASSERT_EQ(screenMemory[y * 320 + x], border ? 0xFE : 0) << x << "," << y;
        }
    }
}
