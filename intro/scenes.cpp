// The show: the fixed timeline of scenes.
#include "intro/scenes.h"

#include "fx/credits.h"
#include "fx/fire.h"
#include "gfx/double_buffer.h"
#include "intro/picture_pulses.h"
#include "intro/scene_drivers.h"

void RunScenes(void)
{
    // 1: the cube throbs and burns slowly.
    CubeZoomScene(252, zoomPulse, 1);

    // 2: it grows to full size while the fire crackles over the screen.
    CubeZoomScene(224, zoomGrow, 3);

    // 3: the fire burns out for 24 frames, unpaced and with no key test.
    for (int16_t n = 0; n < 24; ++n) {
        FireFilter(doubleBufferPixels, 0, 199, 2);
        FlipToScreen(doubleBufferPixels);
    }

    // 4: the blue ray fan, a circle and then a wave.
    RayFanScene();

    // 5: the yellow cube spins.
    CubeSpinScene(200);

    // 6: a black frame.
    ClearDoubleBuffer(0);
    FlipToScreen(doubleBufferPixels);

    // 7: the picture pulses in and out.
    PicturePulseScene();

    // 8: the credits, which ripple away.
    RunCredits();
}
