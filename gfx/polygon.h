// 2-D outline shapes: vertices around a position, turned by whole degrees,
// scaled, moved and drawn as lines, directly or through a line clipper.
#pragma once
#include <cstdint>

// One vertex, relative to the shape's position.
struct PolygonVertex {
    float x;
    float y;
};

// A shape; the caller owns it and the room for its vertices.
struct Polygon {
    int16_t colour;           // outline colour; the low 8 bits are drawn
    int16_t spare1;           // not used by the library; the caller's
    int16_t closed;           // non-zero: an edge also joins the last vertex to the first
    int16_t spare2;           // not used by the library; the caller's
    int16_t x;                // position on the screen
    int16_t y;
    int16_t vertexCount;      // number of vertices
    PolygonVertex *vertices;  // vertexCount entries
};

// Cosine and sine of 0 to 360 whole degrees (with pi taken as 3.14159); all 0
// until InitPolygonTables.
extern float cosTable[361];
extern float sinTable[361];

// The clip window ClipLine clips against, bounds inclusive. Starts at the
// whole screen; no library operation changes it.
struct ClipWindow {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
extern ClipWindow clipWindow;

// Fills cosTable and sinTable: entry i = cos / sin (i * 3.14159 / 180),
// rounded to single precision.
void InitPolygonTables(void);

// Turns every vertex about the position by `angle` whole degrees (-360 to
// 360, not checked; a negative angle uses table entry angle + 360), clockwise
// on the screen for a positive angle. Rotations accumulate in the vertices.
void RotatePolygon(Polygon *polygon, int16_t angle);

// Multiplies every vertex coordinate by `factor`.
void ScalePolygon(Polygon *polygon, float factor);

// Moves the position by (dx, dy); the vertices do not change.
void MovePolygon(Polygon *polygon, int16_t dx, int16_t dy);

// The outline into the DoubleBuffer / into screen memory, edge by edge with
// DrawLine / DrawLineToScreen, unclipped (pixels off the screen are skipped).
void DrawPolygon(const Polygon *polygon);
void DrawPolygonToScreen(const Polygon *polygon);

// The same, each edge first given to ClipLine and drawn only when it returns 1.
void DrawPolygonClipped(const Polygon *polygon);
void DrawPolygonClippedToScreen(const Polygon *polygon);

// Clips the line (x1, y1)-(x2, y2) against clipWindow, moving end points that
// lie outside onto the window's border. 1: draw the line as it now stands
// (in a rare corner case one end can still lie outside); 0: nothing to draw,
// the coordinates unchanged.
int16_t ClipLine(int16_t *x1, int16_t *y1, int16_t *x2, int16_t *y2);

// Draws the border of clipWindow into screen memory in `colour`.
void DrawClipWindow(int16_t colour);
