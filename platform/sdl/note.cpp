// A short note over the picture.
#include "platform/sdl/note.h"

#include <cstring>

#include "platform/shared/bios_font.h"
#include "platform/video.h"

void DrawNote(uint32_t *pixels, const char *text)
{
    int n = static_cast<int>(std::strlen(text));
    if (n > noteChars) n = noteChars;
    if (n == 0) return;
    // The box: 2 pixels round the text, the picture under it at a quarter.
    const int x0 = 4, y0 = 4, w = n * 8 + 4, h = 12;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            uint32_t &p = pixels[y * screenWidth + x];
            p = 0xFF000000u | ((p >> 2) & 0x3F3F3Fu);
        }
    }
    for (int c = 0; c < n; ++c) {
        unsigned char code = static_cast<unsigned char>(text[c]);
        const uint8_t *glyph = biosFont[code < 128 ? code : '?'];
        for (int row = 0; row < 8; ++row) {
            for (int bit = 0; bit < 8; ++bit) {
                if (glyph[row] & (0x80 >> bit))
                    pixels[(y0 + 2 + row) * screenWidth + x0 + 2 + c * 8 + bit] = 0xFFFFFFFFu;
            }
        }
    }
}
