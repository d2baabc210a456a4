// A short note over the picture.
#include "platform/sdl/note.h"

#include <algorithm>
#include <cstring>

#include "platform/shared/bios_font.h"
#include "platform/video.h"

namespace {
constexpr int noteX = 4, noteY = 4;   // the box's top left corner
constexpr int linePitch = 10;         // a glyph's 8 rows and 2 between lines

struct NoteLine {
    const char *text;
    int length;
};

// Splits `text` into at most noteLines lines of at most noteChars; the
// spaces a line is broken at are not drawn. Returns the count.
int WrapNote(const char *text, NoteLine *lines)
{
    int count = 0;
    while (*text && count < noteLines) {
        int left = static_cast<int>(std::strlen(text));
        int length = std::min(left, noteChars);
        if (length < left) {
            int space = length;
            while (space > 0 && text[space] != ' ') --space;
            if (space > 0) length = space;
        }
        lines[count++] = {text, length};
        text += length;
        while (*text == ' ') ++text;
    }
    return count;
}
}  // namespace

void ShadeBox(uint32_t *pixels, int x, int y, int w, int h)
{
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            uint32_t &p = pixels[row * screenWidth + column];
            p = 0xFF000000u | ((p >> 2) & 0x3F3F3Fu);
        }
    }
}

void DrawText(uint32_t *pixels, int x, int y, const char *text, int length)
{
    for (int c = 0; c < length; ++c) {
        unsigned char code = static_cast<unsigned char>(text[c]);
        const uint8_t *glyph = biosFont[code < 128 ? code : '?'];
        for (int row = 0; row < 8; ++row) {
            for (int bit = 0; bit < 8; ++bit) {
                if (glyph[row] & (0x80 >> bit)) pixels[(y + row) * screenWidth + x + c * 8 + bit] = 0xFFFFFFFFu;
            }
        }
    }
}

void DrawNote(uint32_t *pixels, const char *text)
{
    NoteLine lines[noteLines];
    int count = WrapNote(text, lines);
    if (count == 0) return;
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, lines[i].length);
    // The box: 2 pixels round the text, the picture under it at a quarter.
    ShadeBox(pixels, noteX, noteY, widest * 8 + 4, count * linePitch + 2);
    for (int i = 0; i < count; ++i)
        DrawText(pixels, noteX + 2, noteY + 2 + i * linePitch, lines[i].text, lines[i].length);
}
