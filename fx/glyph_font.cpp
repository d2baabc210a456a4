// The glyph font: a bitmap font cut from a PCX sheet, drawn as sprites.
#include "fx/glyph_font.h"

#include <cstring>

#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "intro/shutdown.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/keyboard.h"

Sprite glyphSprites[glyphCount];

const int8_t charToGlyph[glyphCount] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47,
    48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
    72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93,
};

uint8_t textReady = 0;

void Initialize_pcxText(const char *fileName, int16_t w, int16_t h, int16_t columns, int16_t rows)
{
    if (!FileCanOpen(fileName)) {
        SetVideoMode(3);
        ConsolePrintf("%s not found\nPress any key to continue\n", fileName);
        KeyRead();
        // Up into the intro on purpose: a missing glyph sheet ends the
        // program the intro's own way (buffers freed, credits shown), as does
        // a sheet that finds no memory below.
        ShutDown();
    }

    PcxPicture sheet;
    if (AllocScreenBuffer(&sheet) == -1) {
        SetVideoMode(3);
        ConsolePrintf("not enought mem for %s\nPress any key to quit\n", fileName);
        KeyRead();
        ShutDown();
    }
    // A sheet that vanished after the presence test leaves the block as it
    // is; cleared first, it then gives empty glyphs rather than stale memory.
    std::memset(sheet.screenBuffer, 0, screenBufferBytes);
    LoadPcx(fileName, &sheet, 1);

    spriteWidth = w;
    spriteHeight = h;
    int k = 0;
    for (int16_t r = 0; r < rows && k < glyphCount; ++r) {
        for (int16_t c = 0; c < columns && k < glyphCount; ++c) {
            InitSprite(&glyphSprites[k], static_cast<int16_t>(c * 20), static_cast<int16_t>(r * 20), 0, 0, 0, 0);
            GrabSpriteFrame(&sheet, &glyphSprites[k], 0, c, r);
            ++k;
        }
    }
    FreeScreenBuffer(&sheet);
    textReady = 1;
}

void DrawPcxText(int16_t left, int16_t top, int16_t centre, const char *text)
{
    if (textReady == 0) {
        SetVideoMode(3);
        ConsolePrintf("run Initialize_pcxText()\n");
        ConsolePrintf("Press any key to continue, then q to quit(v0.6)\n");
        KeyRead();
        SetVideoMode(0x13);
        return;
    }
    int16_t advance = static_cast<int16_t>(glyphSprites[0].width + 1);
    int16_t n = static_cast<int16_t>(std::strlen(text));
    int16_t pen = 0;
    if ((centre & 0xFF) != 0) {
        left = 0;
        int16_t spare = static_cast<int16_t>(320 - n * glyphSprites[0].width);
        pen = static_cast<int16_t>(spare * 0.5);
    }
    for (const char *at = text; *at; ++at) {
        int code = static_cast<unsigned char>(*at);
        // Codes outside the font have no glyph: skipped, the pen stays.
        if (code < 32 || code > 125) continue;
        Sprite *glyph = &glyphSprites[charToGlyph[code - 32]];
        glyph->x = static_cast<int16_t>(left + pen);
        glyph->y = top;
        DrawSprite(glyph);
        pen = static_cast<int16_t>(pen + advance);
    }
}
