// The credits scroller: the closing scene.
#include "fx/credits.h"

#include <cstdint>
#include <cstring>

#include "fx/glyph_font.h"
#include "fx/warp.h"
#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "platform/keyboard.h"
#include "sound/engine/engine.h"

namespace {
constexpr int creditSlots = 18;
constexpr const char *pictureFile = "green_ic.dat";

const char *const creditTexts[creditSlots] = {
    "Vessalumine", "",          "By",         " Zentor",        "  Vantorelle", "Code:",
    "Tobrenn",     "",          "Graphics:",  "Zarvokk",        "-=Greetz=-",   "Farrowhallers!",
    "KoRt",        "Tarsin (RIP)", "You",     "Zevo Riv",       "Ultrapom",     "",
};
}  // namespace

// Runs two loops, the text lines and then the ripple. Both draw into doubleBufferPixels, and the
// ripple also reads scratchBufferPixels; both buffers must exist before the call.
void RunCredits(void)
{
    char creditLines[creditSlots][26];
    std::memset(creditLines, 0, sizeof creditLines);
    // At most 25 characters go into a zeroed row of 26, so the last byte stays 0 and ends the
    // string.
    for (int slot = 0; slot < creditSlots; ++slot) std::strncpy(creditLines[slot], creditTexts[slot], 25);

    uint16_t creditsDone = 0;
    int16_t lineIndex = 0;
    int16_t lineTimer = 55;
    int16_t lineFrames = 55;
    int16_t textY = 0;
    int16_t warpFrames = 0;
    int16_t fadeFrames = 0;
    int16_t warpAmplitude = 0;
    int16_t warpFrequency = 1;
    int16_t fadeCount = 0;
    int16_t musicVolume = 64;

    Initialize_pcxText("quik12b.dat", 11, 11, 11, 9);
    ClearDoubleBuffer(0);
    LoadPictureInto(pictureFile, doubleBufferPixels);
    textY = 124;

    // The lines: each stands for 55 frames; a full screen of five is wiped by
    // reloading the picture at the end of its last frame.
    while (creditsDone == 0) {
        if (KeyWaiting()) break;
        if (lineTimer != 0) {
            DrawPcxText(10, textY, 0, creditLines[lineIndex]);
            lineTimer = static_cast<int16_t>(lineTimer - 1);
        }
        if (lineTimer == 0) {
            lineTimer = lineFrames;
            lineIndex = static_cast<int16_t>(lineIndex + 1);
            // Rows run 124, 137, 150, 163, 176; the next, 189, is past 187, so the sixth line
            // starts again at 124 on a clean picture.
            textY = static_cast<int16_t>(textY + 13);
            if (textY > 187) {
                textY = 124;
                LoadPictureInto(pictureFile, doubleBufferPixels);
            }
            // Empty slots take their 55 frames too, so without a key the 18 lines last 990 frames.
            if (lineIndex > 17) creditsDone = 1;
        }
        WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }

    // The ripple: the clean picture warped with a table rebuilt every 20
    // frames, the palette and the music a step down every 32.
    BuildWarpTable(0, warpFrequency);
    // The warp reads this clean copy every frame, so distortion does not build up from one frame
    // to the next.
    LoadPictureInto(pictureFile, scratchBufferPixels);
    creditsDone = 0;
    while (creditsDone == 0) {
        // The flag is tested only at the top of the loop, so a key still lets this frame be warped
        // and shown.
        if (KeyWaiting()) creditsDone = 1;
        // The returned value is kept for the next BuildWarpTable call.
        warpFrequency = WarpPicture(1, doubleBufferPixels, scratchBufferPixels);
        warpFrames = static_cast<int16_t>(warpFrames + 1);
        if (warpFrames % 20 == 0) {
            warpAmplitude = static_cast<int16_t>(warpAmplitude + 4);
            BuildWarpTable(warpAmplitude, warpFrequency);
        }
        fadeFrames = static_cast<int16_t>(fadeFrames + 1);
        if (fadeFrames % 32 == 0) {
            fadeCount = static_cast<int16_t>(fadeCount + 1);
            // The 14th step falls on frame 448, which ends the scene unless a key does so earlier.
            if (fadeCount == 14) creditsDone = 1;
            FadePaletteDown(1);
            musicVolume = static_cast<int16_t>(musicVolume - 5);
            // Twelve steps bring 64 down to 4; the next would give -1, which the cast to uint8_t
            // would turn into 255, so the volume stays at 4.
            if (musicVolume < 0) musicVolume = 4;
            EngineSetMusicVolume(static_cast<uint8_t>(musicVolume));
        }
        WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }
}
