// The scenes that belong to the show's timeline itself: the zooming cube,
// the ray fan and the spinning cube.
#pragma once
#include <cstdint>

// Zoom modes of CubeZoomScene.
constexpr int16_t zoomPulse = 32;   // throbs from a speck to full size every 10 frames
constexpr int16_t zoomGrow = 16;    // grows by 0.01 a frame up to 2.0

// The fire palette on a cleared DoubleBuffer, then up to `frames` paced frames
// of the cube (scale by `zoomMode`; another mode draws no cube) burning with
// `decay`. Reads one waiting key a frame: "q" or "Q" ends the scene after
// that frame, "a" clears the buffer and goes on from frame 4; any other
// character is dropped.
void CubeZoomScene(int16_t frames, int16_t zoomMode, int16_t decay);

// The blue palette on a cleared buffer; up to 500 paced frames of the fan to
// a widening circle, then up to 200 of the fan to a wave in a band of fire
// between rows 32 and 167. Each frame first peeks for a key and stops its
// phase when one is waiting.
void RayFanScene(void);

// The yellow palette over what the buffer holds; up to `frames` unpaced
// frames of a cube at scale 2.0 spinning by an angle of its own and burning.
// Peeks before each frame and stops when a key is waiting.
void CubeSpinScene(int16_t frames);

// The pulse scale of the next frame: past 2.0 back to 0.005, else doubled,
// and 2.01 when the double is past 2.0.
float NextPulseScale(float scale);

// The grow scale of the next frame: below 2.0 it grows by 0.01, else 2.0.
float NextGrowScale(float scale);
