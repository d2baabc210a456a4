// Straight lines of one colour: an integer error-term stepper.
#include "gfx/line.h"

#include <algorithm>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"

namespace {
// The pixels of a line are numbered n = 0, 1, ... from its start. Along the
// major axis pixel n is n steps from the start; along the minor axis it has
// taken k(n) steps, a count that never falls as n grows. So the pixels on the
// screen are one run of n, found once from the ends of the line; only that run
// is stepped through, with no test per pixel.
struct Run {
    int64_t first, last;   // pixel numbers, first > last when none is on the screen
};

// The pixel numbers 0 to `length` whose major position start + step * n lies
// in 0 to limit - 1.
Run MajorRun(int start, int step, int length, int limit)
{
    Run run = {0, length};
    if (step > 0) {
        run.first = std::max<int64_t>(run.first, -start);
        run.last = std::min<int64_t>(run.last, limit - 1 - start);
    } else {
        run.first = std::max<int64_t>(run.first, start - (limit - 1));
        run.last = std::min<int64_t>(run.last, start);
    }
    return run;
}

// The minor steps k that keep start + step * k in 0 to limit - 1 (k >= 0).
Run MinorSteps(int start, int step, int limit)
{
    Run steps = step > 0 ? Run{-start, limit - 1 - start} : Run{start - (limit - 1), start};
    steps.first = std::max<int64_t>(steps.first, 0);
    return steps;
}

int64_t FloorDiv(int64_t a, int64_t b)   // b > 0
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int64_t CeilDiv(int64_t a, int64_t b)    // b > 0
{
    return -FloorDiv(-a, b);
}

// Walks the pixels of the line. Across the screen's edges nothing wraps into
// the next row: only the pixels inside are drawn.
void Plot(uint8_t *target, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    const uint8_t c = static_cast<uint8_t>(colour & 0xFF);
    int dx = x2 - x1, dy = y2 - y1;
    int sx = 1, sy = 1;
    if (dx < 0) {
        sx = -1;
        dx = -dx;
    }
    if (dy < 0) {
        sy = -1;
        dy = -dy;
    }
    if (dx > dy) {
        // Each pixel adds dy to the error and takes a row step once it passes
        // dx: after n pixels k(n) = (n * dy - 1) / dx rows (0 for n * dy = 0).
        Run run = MajorRun(x1, sx, dx, 320);
        Run rows = MinorSteps(y1, sy, 200);
        if (rows.first > rows.last) return;
        if (dy == 0) {
            if (rows.first > 0) return;
        } else {
            // k(n) >= K from n = ceil((K * dx + 1) / dy); k(n) <= K up to n = floor((K + 1) * dx / dy).
            if (rows.first > 0) run.first = std::max(run.first, CeilDiv(rows.first * dx + 1, dy));
            run.last = std::min(run.last, FloorDiv((rows.last + 1) * dx, dy));
        }
        if (run.first > run.last) return;
        int64_t k = run.first * dy == 0 ? 0 : (run.first * dy - 1) / dx;
        int err = static_cast<int>(run.first * dy - k * dx);
        int at = (y1 + sy * static_cast<int>(k)) * 320 + x1 + sx * static_cast<int>(run.first);
        const int rowStep = sy * 320;
        for (int64_t n = run.first; n <= run.last; ++n) {
            target[at] = c;
            err += dy;
            if (err > dx) {
                err -= dx;
                at += rowStep;
            }
            at += sx;
        }
    } else {
        // Each pixel adds dx to the error and takes a column step while it is
        // above 0: after n pixels k(n) = ceil(n * dx / dy) columns.
        Run run = MajorRun(y1, sy, dy, 200);
        Run columns = MinorSteps(x1, sx, 320);
        if (columns.first > columns.last) return;
        if (dx == 0) {
            if (columns.first > 0) return;
        } else {
            // k(n) >= K from n = floor((K - 1) * dy / dx) + 1; k(n) <= K up to n = floor(K * dy / dx).
            if (columns.first > 0) run.first = std::max(run.first, FloorDiv((columns.first - 1) * dy, dx) + 1);
            run.last = std::min(run.last, FloorDiv(columns.last * dy, dx));
        }
        if (run.first > run.last) return;
        int64_t k = dy == 0 ? 0 : CeilDiv(run.first * dx, dy);
        int err = static_cast<int>(run.first * dx - k * dy);
        int at = (y1 + sy * static_cast<int>(run.first)) * 320 + x1 + sx * static_cast<int>(k);
        const int rowStep = sy * 320;
        for (int64_t n = run.first; n <= run.last; ++n) {
            target[at] = c;
            err += dx;
            if (err > 0) {
                err -= dy;
                at += sx;
            }
            at += rowStep;
        }
    }
}
}  // namespace

void DrawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    Plot(doubleBufferPixels, x1, y1, x2, y2, colour);
}

void DrawLineToScreen(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    Plot(screenMemory, x1, y1, x2, y2, colour);
}
