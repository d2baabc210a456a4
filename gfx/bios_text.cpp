// Text in the PC's 8 x 8 BIOS character set, on the screen or in the DoubleBuffer.
#include "gfx/bios_text.h"

#include <algorithm>
#include <cstddef>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/shared/bios_font.h"

namespace {
// Draws one character into a 320-byte-wide target of `rows` rows. The PC
// forms the table offset from the signed code, so 128 to 255 would point
// before the table; here they draw nothing.
void DrawChar(uint8_t *target, int rows, int16_t x, int16_t y, int8_t code, int16_t colour, int16_t transparent)
{
    if (code < 0) return;
    const uint8_t c = static_cast<uint8_t>(colour & 0xFF);
    const uint8_t *glyph = biosFont[code];
    for (int r = 0; r < 8; ++r) {
        const int py = y + r;
        if (py < 0 || py >= rows) continue;
        for (int k = 0; k < 8; ++k) {
            const int px = x + k;
            if (px < 0 || px >= 320) continue;
            if (glyph[r] & (0x80 >> k)) {
                target[py * 320 + px] = c;
            } else if (transparent == 0) {
                target[py * 320 + px] = 0;
            }
        }
    }
}

// The visible rows of the DoubleBuffer that text may reach.
int BufferRows()
{
    return std::clamp<int>(doubleBufferRows, 0, 200);
}
}  // namespace

void DrawBiosChar(int16_t x, int16_t y, int8_t code, int16_t colour, int16_t transparent)
{
    DrawChar(screenMemory, 200, x, y, code, colour, transparent);
}

void DrawBiosText(int16_t x, int16_t y, int16_t colour, const char *text, int16_t transparent)
{
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const int16_t cx = static_cast<int16_t>(x + 8 * static_cast<int>(i & 0xFFFF));   // 16-bit, as on the PC
        DrawBiosChar(cx, y, static_cast<int8_t>(text[i]), colour, transparent);
    }
}

void DrawBiosCharInBuffer(int16_t x, int16_t y, int8_t code, int16_t colour, int16_t transparent)
{
    DrawChar(doubleBufferPixels, BufferRows(), x, y, code, colour, transparent);
}

void DrawBiosTextInBuffer(int16_t x, int16_t y, int16_t colour, const char *text, int16_t transparent)
{
    for (size_t i = 0; text[i] != '\0'; ++i) {
        const int16_t cx = static_cast<int16_t>(x + 8 * static_cast<int>(i & 0xFFFF));   // 16-bit, as on the PC
        DrawBiosCharInBuffer(cx, y, static_cast<int8_t>(text[i]), colour, transparent);
    }
}
