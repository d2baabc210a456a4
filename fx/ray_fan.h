// The ray fan: 60 points joined in a chain, each with a ray from the centre,
// bobbing up and down while their heights travel along the chain.
#pragma once
#include <cstdint>

constexpr int rayPoints = 60;

// Column of each point, and its height offset from the fan's height of the step.
extern int16_t rayPointX[rayPoints];
extern int16_t rayPointY[rayPoints];

// The slow swing in whole degrees, 0 to 359, and the fast wobble's phase in
// radians (never reduced); both only advance, in RayFanStep.
extern int16_t rayDegree;
extern float rayPhase;

// `steps` times (none when steps <= 0): advances the swing and the wobble,
// moves the heights one place along the chain, and draws into the
// DoubleBuffer the 60 rays from (160, 100) and the 59 segments between the
// points, ray and segment j in colour j + 100, the last ray in 160.
void RayFanStep(int16_t steps);

// Points on two sine periods across the screen: columns 0 to 314, offsets
// -39 to 39.
void BuildWavePoints(void);

// Points on a circle of radius 50 about column 160, point i at angle
// 6 degrees times i times `factor`.
void BuildCirclePoints(float factor);

// Moves every height offset one place towards point 0; point 0's goes to 59.
void RotateWaveHeights(void);
