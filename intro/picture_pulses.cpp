// The picture pulses: the board flashes up and fades, eight times.
#include "intro/picture_pulses.h"

#include <cstdint>

#include "fx/warp.h"
#include "gfx/double_buffer.h"
#include "gfx/pcx.h"
#include "gfx/screen.h"
#include "platform/keyboard.h"

void PicturePulseScene(void)
{
    for (int16_t pass = 0; pass < 8; ++pass) {
        if (KeyWaiting()) return;
        LoadPictureInto("green_ic.dat", doubleBufferPixels);
        FadePaletteDown(static_cast<int16_t>(pass + 2));
        WaitRetrace();
        FlipToScreen(doubleBufferPixels);
    }
}
