// The rotating wireframe cube: 8 corners turned about all three axes,
// projected and drawn as 12 lines into the DoubleBuffer.
#include "fx/cube.h"

#include <cmath>

#include "gfx/line.h"

float cubeAngle = 0.0f;
uint8_t cubeColour = 0;
CubePoint rotatedPoints[8];
ScreenPoint screenPoints[8];

namespace {
struct ModelPoint {
    int8_t x;
    int8_t y;
    int8_t z;
};

// A cube of edge 100 about the origin.
const ModelPoint cubeVertices[8] = {
    {-50, -50, 50},  {50, -50, 50},  {50, 50, 50},  {-50, 50, 50},
    {-50, 50, -50},  {-50, -50, -50}, {50, -50, -50}, {50, 50, -50},
};

// The edges in drawing order, as (from, to).
const uint8_t cubeEdges[12][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 5}, {5, 6}, {6, 1}, {6, 7}, {7, 2}, {7, 4}, {3, 4}, {5, 4},
};

constexpr int16_t centreColumn = 160;
constexpr int16_t centreRow = 100;
constexpr int16_t viewingDistance = 512;
constexpr float angleStep = 0.05f;

// T(v): to a 16-bit integer, truncating toward zero.
int16_t Truncate(double v)
{
    return static_cast<int16_t>(static_cast<int>(v));
}

void DrawEdges(uint8_t colour)
{
    for (const uint8_t *edge : cubeEdges) {
        const ScreenPoint &from = screenPoints[edge[0]];
        const ScreenPoint &to = screenPoints[edge[1]];
        DrawLine(from.x, from.y, to.x, to.y, colour);
    }
}
}  // namespace

void CubeStep(int16_t steps, int16_t colour, int16_t erase, float scale)
{
    cubeColour = static_cast<uint8_t>(colour & 0xFF);
    for (int16_t n = 0; n < steps; ++n) {
        cubeAngle = cubeAngle + angleStep;
        RotateCube(cubeAngle, cubeAngle, cubeAngle);
        ProjectCube(scale);
        DrawCube();
        if (erase == 1) EraseCube();
    }
}

void RotateCube(float a, float b, float c)
{
    // The sines and cosines of the angles widened to double; every product and
    // sum in double, every turned coordinate truncated before it is used again.
    const double sinA = std::sin(static_cast<double>(a)), cosA = std::cos(static_cast<double>(a));
    const double sinB = std::sin(static_cast<double>(b)), cosB = std::cos(static_cast<double>(b));
    const double sinC = std::sin(static_cast<double>(c)), cosC = std::cos(static_cast<double>(c));
    for (int i = 0; i < 8; ++i) {
        const int x = cubeVertices[i].x, y = cubeVertices[i].y, z = cubeVertices[i].z;
        const int16_t y1 = Truncate(y * cosA - z * sinA);
        const int16_t z1 = Truncate(y * sinA + z * cosA);
        const int16_t x2 = Truncate(x * cosB - z1 * sinB);
        const int16_t z2 = Truncate(x * sinB + z1 * cosB);
        const int16_t x3 = Truncate(x2 * cosC - y1 * sinC);
        const int16_t y3 = Truncate(x2 * sinC + y1 * cosC);
        rotatedPoints[i] = CubePoint{x3, y3, z2};
    }
}

void ProjectCube(float scale)
{
    const double s = static_cast<double>(scale);
    for (int i = 0; i < 8; ++i) {
        const CubePoint &p = rotatedPoints[i];
        const int d = p.z + viewingDistance;
        screenPoints[i].x = Truncate(p.x * s * 256 / d + centreColumn);
        screenPoints[i].y = Truncate(p.y * s * 256 / d + centreRow);
    }
}

void DrawCube(void)
{
    DrawEdges(cubeColour);
}

void EraseCube(void)
{
    DrawEdges(0);
}
