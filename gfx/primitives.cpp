// Plain pixel and line primitives on screen memory, the wipes' building blocks.
//
// The PC routines compute y * 320 + x in 16 bits and check nothing; here a
// pixel off the 320 x 200 screen is skipped, so no call ever writes outside
// screen memory or wraps into another row. The pixels on the screen are the
// ones the PC routines write.
#include "gfx/primitives.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "gfx/screen.h"

namespace {
constexpr int width = 320;
constexpr int height = 200;

bool OnScreen(int x, int y)
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

// Word k of screen memory, read and written whole (pixel 2k is its low byte,
// as on the little-endian PC).
static_assert(std::endian::native == std::endian::little, "the word view assumes the PC's byte order");

uint16_t LoadWord(int k)
{
    uint16_t w;
    std::memcpy(&w, screenWords + k, sizeof w);
    return w;
}

void StoreWord(int k, uint16_t w)
{
    std::memcpy(screenWords + k, &w, sizeof w);
}
}  // namespace

void PutScreenPixel(int16_t x, int16_t y, int16_t colour)
{
    if (OnScreen(x, y)) screenMemory[y * width + x] = static_cast<uint8_t>(colour & 0xFF);
}

uint8_t GetScreenPixel(int16_t x, int16_t y)
{
    return OnScreen(x, y) ? screenMemory[y * width + x] : 0;
}

void DrawHLine(int16_t x1, int16_t x2, int16_t y, int16_t colour)
{
    int from = std::max<int>(x1, 0), to = std::min<int>(x2, width - 1);
    if (y < 0 || y >= height || from > to) return;
    std::memset(screenMemory + y * width + from, colour & 0xFF, static_cast<size_t>(to - from + 1));
}

void DrawVLine(int16_t y1, int16_t y2, int16_t x, int16_t colour)
{
    int from = std::max<int>(y1, 0), to = std::min<int>(y2, height - 1);
    if (x < 0 || x >= width) return;
    for (int y = from; y <= to; ++y) screenMemory[y * width + x] = static_cast<uint8_t>(colour & 0xFF);
}

void DrawHLineWords(int16_t x1, int16_t x2, int16_t y, int16_t colour)
{
    int from = std::max<int>(x1, 0), to = std::min<int>(x2, width - 1);
    if (y < 0 || y >= height || from > to) return;
    const uint16_t c = static_cast<uint16_t>(colour & 0xFF);
    const int row = y * (width / 2);
    const int first = from / 2, last = to / 2;
    // The end words: only the bytes of pixels from..to change.
    for (int k : {first, last}) {
        uint16_t w = LoadWord(row + k);
        if (2 * k >= from && 2 * k <= to) w = static_cast<uint16_t>((w & 0xFF00) | c);
        if (2 * k + 1 >= from && 2 * k + 1 <= to) w = static_cast<uint16_t>((w & 0x00FF) | (c << 8));
        StoreWord(row + k, w);
    }
    for (int k = first + 1; k <= last - 1; ++k) StoreWord(row + k, static_cast<uint16_t>(c | (c << 8)));
}
