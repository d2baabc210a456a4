// The rotating wireframe cube: 8 corners turned about all three axes,
// projected and drawn as 12 lines into the DoubleBuffer.
#pragma once
#include <cstdint>

// A rotated corner, model units.
struct CubePoint {
    int16_t x;
    int16_t y;
    int16_t z;
};

// A projected corner, screen pixels.
struct ScreenPoint {
    int16_t x;
    int16_t y;
};

// The angle CubeStep turns the cube by, radians; advanced 0.05 per step for
// the whole run, never reset nor reduced.
extern float cubeAngle;

// The palette index DrawCube draws in (the scenes set 255).
extern uint8_t cubeColour;

// RotateCube's output and ProjectCube's output; they keep the last frame's.
extern CubePoint rotatedPoints[8];
extern ScreenPoint screenPoints[8];

// Sets cubeColour to the low 8 bits of `colour`, then `steps` times (none when
// steps <= 0): cubeAngle += 0.05, RotateCube by cubeAngle about all three
// axes, ProjectCube at `scale`, DrawCube, and EraseCube when erase is 1.
void CubeStep(int16_t steps, int16_t colour, int16_t erase, float scale);

// Turns the model corners by a about x, b about y, c about z into
// rotatedPoints, truncating each coordinate after each turn.
void RotateCube(float a, float b, float c);

// Projects rotatedPoints at viewing distance 512 about (160, 100) into
// screenPoints. Scales up to 2.25 keep every corner on the screen.
void ProjectCube(float scale);

// Draws the 12 edges between screenPoints in cubeColour.
void DrawCube(void);

// Draws the same 12 edges, end points in the same order, in colour 0.
void EraseCube(void);
