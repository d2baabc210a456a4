// The ray fan: 60 points joined in a chain, each with a ray from the centre,
// bobbing up and down while their heights travel along the chain.
#include "fx/ray_fan.h"

#include <cmath>

#include "gfx/line.h"

// Draws a chain of points and their rays from tables that BuildWavePoints or BuildCirclePoints
// must fill first. Each step advances two oscillators, passes the heights along the chain and adds
// the oscillators' sum to every height, so the whole fan bobs together. Nothing here erases the
// previous step.
int16_t rayPointX[rayPoints];
int16_t rayPointY[rayPoints];
int16_t rayDegree = 0;
float rayPhase = 0.0f;

namespace {
constexpr int16_t centreColumn = 160;
constexpr int16_t centreRow = 100;
constexpr float phaseStep = 0.05f;
constexpr float degreeFactor = static_cast<float>(3.14159265358979323846 / 180.0);   // pi / 180, single
constexpr int16_t swingBase = 100;
constexpr int16_t swingAmplitude = 30;
constexpr double wobbleAmplitude = 50.0;
constexpr int16_t firstColour = 100;
constexpr int16_t lastRayColour = 160;

constexpr float waveSpacing = 16.0f / 3.0f;                       // 5.333333492279053
constexpr int16_t waveAmplitude = 40;
constexpr double waveStep = 12 * static_cast<double>(degreeFactor);   // 12 degrees a point
constexpr int16_t circleRadius = 50;
constexpr float circleStep = static_cast<float>(6 * 3.1415927410125732 / 180);   // 6 degrees, pi single

// T(v): to a 16-bit integer, truncating toward zero.
int16_t Truncate(double v)
{
    return static_cast<int16_t>(static_cast<int>(v));
}
}  // namespace

void RayFanStep(int16_t steps)
{
    for (int16_t n = 0; n < steps; ++n) {
        rayDegree = static_cast<int16_t>(rayDegree + 1);
        if (rayDegree > 359) rayDegree = 0;
        rayPhase = rayPhase + phaseStep;
        RotateWaveHeights();
        const int16_t swing =
            Truncate(swingBase + swingAmplitude * std::sin(rayDegree * static_cast<double>(degreeFactor)));
        const double phase = static_cast<double>(rayPhase);
        // cos times sin is half the sine of twice the phase, so the wobble stays within 25 rows.
        // With a swing of 70 to 130, h stays within 45 to 155, and wave offsets of up to 39 keep
        // rows within 6 to 194.
        const int16_t wobble = Truncate(wobbleAmplitude * std::cos(phase) * std::sin(phase));
        const int16_t h = static_cast<int16_t>(swing + wobble);
        // Stops one short because each pass also reads point j + 1; the last point's ray follows
        // the loop.
        for (int j = 0; j < rayPoints - 1; ++j) {
            const int16_t colour = static_cast<int16_t>(j + firstColour);
            const int16_t y = static_cast<int16_t>(h + rayPointY[j]);
            const int16_t nextY = static_cast<int16_t>(h + rayPointY[j + 1]);
            DrawLine(centreColumn, centreRow, rayPointX[j], y, colour);
            DrawLine(rayPointX[j], y, rayPointX[j + 1], nextY, colour);
        }
        DrawLine(centreColumn, centreRow, rayPointX[rayPoints - 1], static_cast<int16_t>(h + rayPointY[rayPoints - 1]),
                 lastRayColour);
    }
}

void BuildWavePoints(void)
{
    for (int i = 0; i < rayPoints; ++i) {
        rayPointX[i] = Truncate(i * static_cast<double>(waveSpacing));
        rayPointY[i] = Truncate(waveAmplitude * std::sin(i * waveStep));
    }
}

void BuildCirclePoints(float factor)
{
    // The angle is summed in single precision, so computing it as i * circleStep could round
    // differently and move a point by a pixel.
    float t = 0.0f;
    for (int i = 0; i < rayPoints; ++i) {
        const double angle = static_cast<double>(t) * static_cast<double>(factor);
        // Truncating before adding the centre keeps both sides symmetrical: -49.7 gives column
        // 111, where truncating 110.3 would give 110.
        rayPointX[i] = static_cast<int16_t>(Truncate(circleRadius * std::cos(angle)) + centreColumn);
        rayPointY[i] = Truncate(circleRadius * std::sin(angle));
        t = t + circleStep;
    }
}

void RotateWaveHeights(void)
{
    const int16_t first = rayPointY[0];
    // Ascending order reads each height before it is overwritten; only point 0's needs saving.
    for (int i = 1; i < rayPoints; ++i) rayPointY[i - 1] = rayPointY[i];
    rayPointY[rayPoints - 1] = first;
}
