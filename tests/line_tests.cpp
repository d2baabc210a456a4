// Line drawing into the DoubleBuffer and into screen memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "gfx/double_buffer.h"
#include "gfx/line.h"
#include "gfx/screen.h"

namespace {
typedef std::vector<std::pair<int, int>> Pixels;

struct LineCase {
    const char *name;
    int x1, y1, x2, y2;
    Pixels expected;   // in drawing order
};

// A horizontal run with both ends included, stepping down when from is greater than to: RowRun(3,
// 1, 0) gives x 3, 2, 1 on row 0.
Pixels RowRun(int from, int to, int row)
{
    Pixels p;
    for (int x = from; from <= to ? x <= to : x >= to; x += from <= to ? 1 : -1) p.push_back({x, row});
    return p;
}

// The end point is not always reached. From (0, 0) to (6, 2) the error grows by 2 a pixel and must
// exceed 6 before the row changes; that happens once, after x = 3, so the line ends at (6, 1).
const LineCase lineCases[] = {
    {"single point", 5, 7, 5, 7, {{5, 7}}},
    {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
    {"x-major ends a row short", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}}},
    {"y-major reaches its end", 0, 0, 2, 6, {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}, {2, 6}}},
    {"x-major shallow stays on its row", 0, 0, 10, 1, RowRun(0, 10, 0)},
    {"x-major shallow backwards", 10, 1, 0, 0, RowRun(0, 10, 1)},
    {"y-major steep steps column at once", 0, 0, 1, 10,
     {{0, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}}},
    {"going left and down", 10, 0, 0, 4,
     {{10, 0}, {9, 0}, {8, 0}, {7, 1}, {6, 1}, {5, 1}, {4, 2}, {3, 2}, {2, 3}, {1, 3}, {0, 3}}},
    {"going up", 0, 4, 10, 0,
     {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {4, 3}, {5, 3}, {6, 2}, {7, 2}, {8, 1}, {9, 1}, {10, 1}}},
    {"horizontal", 300, 199, 319, 199, RowRun(300, 319, 199)},
    {"vertical", 319, 5, 319, 0, {{319, 0}, {319, 1}, {319, 2}, {319, 3}, {319, 4}, {319, 5}}},
    // Pixels off the screen are skipped: nothing wraps into the next row.
    {"off the left edge", -5, 10, 5, 10, RowRun(0, 5, 10)},
    {"off the right edge", 315, 10, 325, 10, RowRun(315, 319, 10)},
    {"off the top", 2, -3, 2, 2, {{2, 0}, {2, 1}, {2, 2}}},
    {"off the bottom", 100, 197, 100, 204, {{100, 197}, {100, 198}, {100, 199}}},
};

// Scans row by row, so the result is ordered by y and then x, whatever order the pixels were drawn
// in. Only the 200 visible rows are searched.
Pixels Drawn(const uint8_t *target, uint8_t colour)
{
    Pixels p;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (target[y * 320 + x] == colour) p.push_back({x, y});
    return p;
}

// Puts the expected pixels into the order Drawn finds them in. It works on a copy, so the table
// stays as written for the second comparison.
Pixels Sorted(Pixels p)
{
    std::sort(p.begin(), p.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    return p;
}

// All tests of the suite share one buffer, so each must clear it before drawing.
class Line : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CreateDoubleBuffer(200), 1); }
};
}  // namespace

TEST_F(Line, PixelsOfEachCase)
{
    for (const LineCase &c : lineCases) {
        ClearDoubleBuffer(0);
        // The 320 bytes after the last visible row are zeroed here, so the check below holds
        // whatever ClearDoubleBuffer covers. A line running on to (100, 200) would write byte
        // 64100.
        std::memset(doubleBufferPixels + 64000, 0, 320);
        DrawLine(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
                 static_cast<int16_t>(c.y2), 0x1FF);   // the low 8 bits: 255
        EXPECT_EQ(Drawn(doubleBufferPixels, 255), Sorted(c.expected)) << c.name;
        // Fatal, so a stray run gives one message and not one for each byte.
        for (int i = 64000; i < 64320; ++i) ASSERT_EQ(doubleBufferPixels[i], 0) << c.name << ": spare row written";

        std::memset(screenMemory, 0, 64000);
        DrawLineToScreen(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
                         static_cast<int16_t>(c.y2), 42);
        EXPECT_EQ(Drawn(screenMemory, 42), Sorted(c.expected)) << c.name << " on the screen";
    }
}

TEST_F(Line, RedrawingInColourZeroRemovesIt)
{
    // The same end points in the same order clear exactly the line's pixels;
    // the reverse order can leave some behind.
    ClearDoubleBuffer(0);
    DrawLine(0, 0, 10, 1, 5);
    DrawLine(0, 0, 10, 1, 0);
    EXPECT_TRUE(Drawn(doubleBufferPixels, 5).empty());
    DrawLine(0, 0, 10, 1, 5);
    // In either direction the error passes 10 only after the last pixel, so each line stays on the
    // row it starts from. This one clears row 1 and leaves row 0 as it was.
    DrawLine(10, 1, 0, 0, 0);
    EXPECT_EQ(Drawn(doubleBufferPixels, 5), RowRun(0, 10, 0));
}

namespace {
// The line's steps as they read, every pixel tested against the screen on
// its own: what the clipped stepping must match.
void PlainLine(uint8_t *target, int x1, int y1, int x2, int y2, uint8_t c)
{
    // Plain int is needed: from -32768 to 32767 the distance is 65535, which does not fit 16 bits.
    int x = x1, y = y1, dx = x2 - x1, dy = y2 - y1, sx = 1, sy = 1, err = 0;
    if (dx < 0) sx = -1, dx = -dx;
    if (dy < 0) sy = -1, dy = -dy;
    auto put = [&]() {
        // Both coordinates are tested before the index is formed, or x = 320 would land on the
        // first pixel of the next row.
        if (x >= 0 && x < 320 && y >= 0 && y < 200) target[y * 320 + x] = c;
    };
    // Equal distances take the other branch, where the column moves after each pixel. Here a true
    // diagonal would lag, as the error must exceed dx and not just equal it.
    if (dx > dy) {
        for (int n = 0; n <= dx; ++n, x += sx) {
            put();
            err += dy;
            if (err > dx) err -= dx, y += sy;
        }
    } else {
        for (int n = 0; n <= dy; ++n, y += sy) {
            put();
            err += dx;
            // Compared with 0, so a slanted line changes column right after its first pixel. From
            // (0, 0) to (1, 10) the error goes 1, then -9, and is back above 0 only after the last
            // row.
            if (err > 0) err -= dy, x += sx;
        }
    }
}

// End points on and around every edge and corner, far outside and at the
// ends of the 16-bit range, then random lines around the screen.
std::vector<std::array<int, 4>> ClippingLines()
{
    const int xs[] = {-32768, -1000, -321, -2, -1, 0, 1, 160, 318, 319, 320, 321, 640, 32767};
    const int ys[] = {-32768, -500, -201, -2, -1, 0, 1, 100, 198, 199, 200, 201, 400, 32767};
    std::vector<std::pair<int, int>> points;
    for (int x : xs)
        for (int y : ys) points.push_back({x, y});
    std::vector<std::array<int, 4>> lines;
    // The 14 by 14 grid gives 196 points. Taking every third as a start and every second as an end
    // makes 66 * 98 = 6468 lines, where all pairs would be 38416.
    for (size_t i = 0; i < points.size(); i += 3)
        for (size_t j = 0; j < points.size(); j += 2)
            lines.push_back({points[i].first, points[i].second, points[j].first, points[j].second});
    // A fixed seed gives the same lines in every run, so a failure can be repeated.
    uint32_t s = 12345;
    auto next = [&](int from, int to) {
        s = s * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out. Both ends of
        // the range can occur.
        return from + static_cast<int>((s >> 8) % static_cast<uint32_t>(to - from + 1));
    };
    for (int i = 0; i < 20000; ++i) {
        // One line in four reaches up to 3000 pixels beyond the screen, the others up to 400.
        int spread = i % 4 == 0 ? 3000 : 400;
        lines.push_back({next(-spread, 319 + spread), next(-spread, 199 + spread), next(-spread, 319 + spread),
                         next(-spread, 199 + spread)});
    }
    return lines;
}
}  // namespace

TEST_F(Line, ClippedOnceSameAsEveryPixelTested)
{
    // Includes the spare row, which PlainLine never writes, so the comparison also proves that
    // DrawLine left it at zero.
    std::vector<uint8_t> plain(64320);
    for (const auto &l : ClippingLines()) {
        ClearDoubleBuffer(0);
        std::memset(doubleBufferPixels + 64000, 0, 320);
        std::fill(plain.begin(), plain.end(), 0);
        // The casts lose nothing, as ClippingLines stays within the 16-bit range.
        DrawLine(static_cast<int16_t>(l[0]), static_cast<int16_t>(l[1]), static_cast<int16_t>(l[2]),
                 static_cast<int16_t>(l[3]), 7);
        PlainLine(plain.data(), l[0], l[1], l[2], l[3], 7);
        ASSERT_EQ(std::memcmp(doubleBufferPixels, plain.data(), plain.size()), 0)
            << "(" << l[0] << ", " << l[1] << ") to (" << l[2] << ", " << l[3] << ")";
    }
}
