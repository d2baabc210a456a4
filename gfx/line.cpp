// Straight lines of one colour: an integer error-term stepper.
#include "gfx/line.h"

#include "gfx/double_buffer.h"
#include "gfx/screen.h"

namespace {
// Walks the pixels of the line. The position is kept as a column and a row
// rather than one flat offset, so that a pixel off the screen can be skipped
// instead of wrapping into the next row.
void Plot(uint8_t *target, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t colour)
{
    const uint8_t c = static_cast<uint8_t>(colour & 0xFF);
    int x = x1, y = y1;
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
    int err = 0;
    auto put = [&]() {
        if (x >= 0 && x < 320 && y >= 0 && y < 200) target[y * 320 + x] = c;
    };
    if (dx > dy) {
        for (int n = 0; n <= dx; ++n) {
            put();
            err += dy;
            if (err > dx) {
                err -= dx;
                y += sy;
            }
            x += sx;
        }
    } else {
        for (int n = 0; n <= dy; ++n) {
            put();
            err += dx;
            if (err > 0) {
                err -= dy;
                x += sx;
            }
            y += sy;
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
