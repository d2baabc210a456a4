// 2-D outline shapes: vertices around a position, turned by whole degrees,
// scaled, moved and drawn as lines, directly or through a line clipper.
#include "gfx/polygon.h"

#include <cmath>

#include "gfx/line.h"

float cosTable[361];
float sinTable[361];
ClipWindow clipWindow = {0, 0, 319, 199};

namespace {
// T(v): truncation toward zero to 16 bits. A value beyond the 16-bit range
// saturates (and NaN gives -32768) rather than being undefined.
int16_t T(double v)
{
    if (std::isnan(v)) return -32768;
    if (v >= 32767.0) return 32767;
    if (v <= -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

// The screen point of vertex i.
void ScreenPoint(const Polygon *polygon, int i, int16_t *px, int16_t *py)
{
    *px = static_cast<int16_t>(polygon->x + T(polygon->vertices[i].x));
    *py = static_cast<int16_t>(polygon->y + T(polygon->vertices[i].y));
}

using LineRoutine = void (*)(int16_t, int16_t, int16_t, int16_t, int16_t);

// Draws the outline edge by edge with `line`, through ClipLine when `clip`.
// A shape without vertices draws nothing (the PC would read a vertex 0 that
// is not there for a closed one).
void DrawOutline(const Polygon *polygon, LineRoutine line, bool clip)
{
    const int count = polygon->vertexCount;
    if (count < 1) return;
    auto edge = [&](int from, int to) {
        int16_t x1, y1, x2, y2;
        ScreenPoint(polygon, from, &x1, &y1);
        ScreenPoint(polygon, to, &x2, &y2);
        if (clip && ClipLine(&x1, &y1, &x2, &y2) != 1) return;
        line(x1, y1, x2, y2, polygon->colour);
    };
    for (int i = 0; i <= count - 2; ++i) edge(i, i + 1);
    if (polygon->closed != 0) edge(count - 1, 0);   // one vertex: a single pixel
}

bool Inside(int16_t x, int16_t y)
{
    return x >= clipWindow.left && x <= clipWindow.right && y >= clipWindow.top && y <= clipWindow.bottom;
}

// Moves end point (px, py) towards the fixed point (fx, fy) onto the border
// of the clip window; sets *result to 1 when it moved. A crossing with a
// vertical border is tried first; one with a horizontal border, when it lies
// on the window too, replaces it.
void MoveEndPoint(int16_t *px, int16_t *py, int16_t fx, int16_t fy, int16_t *result)
{
    const float dx = static_cast<float>(*px - fx);
    const float dy = static_cast<float>(*py - fy);
    const bool right = *px > clipWindow.right, left = !right && *px < clipWindow.left;
    const bool below = *py > clipWindow.bottom, above = !below && *py < clipWindow.top;
    const int16_t sideX = right ? clipWindow.right : clipWindow.left;
    const int16_t sideY = below ? clipWindow.bottom : clipWindow.top;
    // The crossings, rounded by adding 0.5 and truncating toward zero; -1
    // marks one that cannot be computed.
    int16_t yc = -1, xc = -1;
    if ((right || left) && dx != 0) {
        yc = T(static_cast<double>(dy) / dx * (sideX - fx) + 0.5 + fy);
    }
    if ((below || above) && dy != 0) {
        xc = T(static_cast<double>(dx) / dy * (sideY - fy) + 0.5 + fx);
    }
    if ((right || left) && yc >= clipWindow.top && yc <= clipWindow.bottom) {
        *px = sideX;
        *py = yc;
        *result = 1;
    }
    if ((below || above) && xc >= clipWindow.left && xc <= clipWindow.right) {
        *px = xc;
        *py = sideY;
        *result = 1;
    }
}
}  // namespace

void InitPolygonTables(void)
{
    for (int i = 0; i <= 360; ++i) {
        cosTable[i] = static_cast<float>(std::cos(i * 3.14159 / 180));
        sinTable[i] = static_cast<float>(std::sin(i * 3.14159 / 180));
    }
}

void RotatePolygon(Polygon *polygon, int16_t angle)
{
    const int k = angle >= 0 ? angle : angle + 360;
    // Products and sums in double, as the library's other float arithmetic;
    // each new coordinate is stored rounded to single precision.
    const double c = cosTable[k], s = sinTable[k];
    for (int i = 0; i < polygon->vertexCount; ++i) {
        PolygonVertex &v = polygon->vertices[i];
        const double x = v.x, y = v.y;
        v.x = static_cast<float>(x * c - y * s);
        v.y = static_cast<float>(y * c + x * s);
    }
}

void ScalePolygon(Polygon *polygon, float factor)
{
    for (int i = 0; i < polygon->vertexCount; ++i) {
        polygon->vertices[i].x = polygon->vertices[i].x * factor;
        polygon->vertices[i].y = polygon->vertices[i].y * factor;
    }
}

void MovePolygon(Polygon *polygon, int16_t dx, int16_t dy)
{
    polygon->x = static_cast<int16_t>(polygon->x + dx);
    polygon->y = static_cast<int16_t>(polygon->y + dy);
}

void DrawPolygon(const Polygon *polygon)
{
    DrawOutline(polygon, DrawLine, false);
}

void DrawPolygonToScreen(const Polygon *polygon)
{
    DrawOutline(polygon, DrawLineToScreen, false);
}

void DrawPolygonClipped(const Polygon *polygon)
{
    DrawOutline(polygon, DrawLine, true);
}

void DrawPolygonClippedToScreen(const Polygon *polygon)
{
    DrawOutline(polygon, DrawLineToScreen, true);
}

int16_t ClipLine(int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2)
{
    const bool inside1 = Inside(*x1, *y1), inside2 = Inside(*x2, *y2);
    if (inside1 && inside2) return 1;
    if (!inside1 && !inside2) {
        if ((*x1 < clipWindow.left && *x2 < clipWindow.left) || (*x1 > clipWindow.right && *x2 > clipWindow.right) ||
            (*y1 < clipWindow.top && *y2 < clipWindow.top) || (*y1 > clipWindow.bottom && *y2 > clipWindow.bottom)) {
            return 0;
        }
    }
    int16_t result = 0;
    if (!inside2) MoveEndPoint(x2, y2, *x1, *y1, &result);
    if (!inside1) MoveEndPoint(x1, y1, *x2, *y2, &result);
    return result;
}

void DrawClipWindow(int16_t colour)
{
    const ClipWindow w = clipWindow;
    DrawLineToScreen(w.left, w.top, w.right, w.top, colour);
    DrawLineToScreen(w.right, w.top, w.right, w.bottom, colour);
    DrawLineToScreen(w.right, w.bottom, w.left, w.bottom, colour);
    DrawLineToScreen(w.left, w.bottom, w.left, w.top, colour);
}
