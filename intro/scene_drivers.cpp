// The scenes that belong to the show's timeline itself: the zooming cube,
// the ray fan and the spinning cube.
#include "intro/scene_drivers.h"

#include <cstring>

#include "fx/cube.h"
#include "fx/fire.h"
#include "fx/ray_fan.h"
#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/keyboard.h"

namespace {
constexpr float startScale = 0.005f;
constexpr float fullScale = 2.0f;
constexpr float pastFullScale = 2.01f;
constexpr float growStep = 0.01f;
constexpr float fanFactorStep = 0.5f;
constexpr float spinStep = 0.05f;

constexpr int16_t circleFrames = 500;
constexpr int16_t waveFrames = 200;

// The band of the wave phase: the fire burns rows 32 to 167; the 10,241 bytes
// from index 0 and from index 53760 (row 168) are zeroed after it, the second
// run reaching the spare row's first byte.
constexpr int16_t bandFirstRow = 32;
constexpr int16_t bandEndRow = 168;
constexpr int zeroedBytes = 10241;
constexpr int lowerBandStart = 53760;

// A frame's end when it waits for the retrace.
void ShowPacedFrame(void)
{
    WaitRetrace();
    FlipToScreen(doubleBufferPixels);
}
}  // namespace

float NextPulseScale(float scale)
{
    if (scale > fullScale) return startScale;
    scale = scale * 2.0f;
    if (scale > fullScale) scale = pastFullScale;
    return scale;
}

float NextGrowScale(float scale)
{
    if (scale < fullScale) return scale + growStep;
    return fullScale;
}

void CubeZoomScene(int16_t frames, int16_t zoomMode, int16_t decay)
{
    SetFirePalette();
    ClearDoubleBuffer(0);
    float pulseScale = startScale;
    float growScale = startScale;
    int16_t n = 0;
    while (n < frames) {
        // The one place in the show where keys are read, and so consumed.
        if (KeyWaiting()) {
            const int key = KeyRead();
            if (key == 'q' || key == 'Q') {
                n = 1000;
            } else if (key == 'a') {
                n = 4;
                ClearDoubleBuffer(0);
            }
        }
        if (zoomMode == zoomPulse) {
            pulseScale = NextPulseScale(pulseScale);
            CubeStep(1, 255, 0, pulseScale);
        }
        if (zoomMode == zoomGrow) {
            growScale = NextGrowScale(growScale);
            CubeStep(1, 255, 0, growScale);
        }
        FireFilter(doubleBufferPixels, 0, 199, decay);
        ShowPacedFrame();
        n = static_cast<int16_t>(n + 1);
    }
}

void RayFanScene(void)
{
    SetBluePalette();
    ClearDoubleBuffer(0);
    float factor = 0.0f;

    for (int16_t n = 0; n < circleFrames && !KeyWaiting(); ++n) {
        factor = factor + fanFactorStep;
        BuildCirclePoints(factor);
        RayFanStep(1);
        ShowPacedFrame();
        ClearDoubleBuffer(0);
    }

    BuildWavePoints();
    for (int16_t n = 0; n < waveFrames && !KeyWaiting(); ++n) {
        RayFanStep(1);
        FireFilter(doubleBufferPixels, bandFirstRow, bandEndRow, 2);
        std::memset(doubleBufferPixels, 0, zeroedBytes);
        std::memset(doubleBufferPixels + lowerBandStart, 0, zeroedBytes);
        ShowPacedFrame();
    }
}

void CubeSpinScene(int16_t frames)
{
    float angle = 0.0f;
    SetYellowPalette();
    cubeColour = 255;
    // The buffer is not cleared: the ray fan's band burns away in yellow.
    for (int16_t n = 0; n < frames && !KeyWaiting(); ++n) {
        angle = angle + spinStep;
        RotateCube(angle, angle, angle);
        ProjectCube(fullScale);
        DrawCube();
        FireFilter(doubleBufferPixels, 0, 199, 2);
        FlipToScreen(doubleBufferPixels);   // as fast as the machine draws
    }
}
