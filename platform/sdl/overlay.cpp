// The timeline's overlay over the picture.
#include "platform/sdl/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/sdl/note.h"
#include "platform/video.h"

namespace {
// Turns a view of the timeline into a value that can be compared, and paints such a value onto the
// frame's bottom rows. OverlayOf copies the chapter's name and the marks, so the result no longer
// depends on the view. DrawOverlay shades the box, writes two lines and adds the bar once the last
// frame is known. Shading darkens the pixels in place, so they must be a newly made picture each
// time.
constexpr int barWidth = overlayChars * 8;   // as wide as a line of text
constexpr uint32_t trackColour = 0xFF404040u;
constexpr uint32_t playedColour = 0xFF808080u;
constexpr uint32_t markColour = 0xFFC0C0C0u;
constexpr uint32_t positionColour = 0xFFFFFFFFu;

// The bar's column of frame `frame`: the first frame at its left end, the
// last at its right.
int BarColumn(long frame, long lastFrame)
{
    // With one frame or none the division below would be by zero, so the left end stands for
    // everything.
    if (lastFrame <= 1) return overlayLeft;
    long f = std::clamp(frame, 1L, lastFrame);
    // Frame 501 of 1001 gives 500 * 311 / 1000 = 155, so column 159.
    return overlayLeft + static_cast<int>((f - 1) * (barWidth - 1) / (lastFrame - 1));
}

void FillRows(uint32_t *pixels, int x0, int x1, int y0, int y1, uint32_t colour)
{
    // x1 and y1 are exclusive. Columns are clipped to the frame but rows are not, so the caller
    // must keep y0 and y1 inside it.
    x0 = std::max(x0, 0);
    x1 = std::min(x1, screenWidth);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) pixels[y * screenWidth + x] = colour;
    }
}

// `left` from the line's start and `right` ending at its last glyph.
void DrawLine(uint32_t *pixels, int top, const char *left, const char *right)
{
    int leftLength = std::min(static_cast<int>(std::strlen(left)), overlayChars);
    // The left text has priority: the right one gets the glyphs that remain and is cut at its end.
    int rightLength = std::min(static_cast<int>(std::strlen(right)), overlayChars - leftLength);
    DrawText(pixels, overlayLeft, top, left, leftLength);
    DrawText(pixels, overlayLeft + (overlayChars - rightLength) * 8, top, right, rightLength);
}

void DrawBar(uint32_t *pixels, const Overlay &o)
{
    const int top = overlayBarTop, bottom = overlayBarTop + overlayBarRows;
    const int at = BarColumn(o.frame, o.lastFrame);
    // Later fills cover earlier ones: track, played part, marks, then the position on top. The
    // position's rows, 177 to 188, just fit between the text lines, which end at 176 and start
    // again at 190.
    FillRows(pixels, overlayLeft, overlayLeft + barWidth, top, bottom, trackColour);
    FillRows(pixels, overlayLeft, at + 1, top, bottom, playedColour);
    for (int i = 0; i < o.markCount; ++i) {
        if (o.marks[i] <= 0 || o.marks[i] > o.lastFrame) continue;
        int x = BarColumn(o.marks[i], o.lastFrame);
        FillRows(pixels, x, x + 1, top - 2, bottom + 2, markColour);
    }
    FillRows(pixels, at - 1, at + 2, top - 3, bottom + 3, positionColour);
}
}  // namespace

bool Overlay::operator==(const Overlay &other) const
{
    // The counts are compared before the marks, and entries past markCount are ignored.
    return shown == other.shown && frame == other.frame && lastFrame == other.lastFrame && paused == other.paused &&
           speedDivisor == other.speedDivisor && std::strcmp(chapter, other.chapter) == 0 &&
           markCount == other.markCount && std::equal(marks, marks + markCount, other.marks);
}

Overlay OverlayOf(const TimelineView &view, bool shown)
{
    Overlay o;
    // A hidden overlay keeps its defaults, so two hidden ones are equal wherever the show stands.
    if (!shown) return o;
    o.shown = true;
    o.frame = view.frame;
    o.lastFrame = view.lastFrame;
    o.paused = view.paused;
    o.speedDivisor = view.speedDivisor;
    if (view.chapter >= 0 && view.chapter < view.chapterCount && view.chapterNames[view.chapter])
        std::snprintf(o.chapter, sizeof o.chapter, "%s", view.chapterNames[view.chapter]);
    o.markCount = std::clamp(view.chapterCount, 0, timelineMostChapters);
    std::copy(view.chapterStarts, view.chapterStarts + o.markCount, o.marks);
    return o;
}

void FrameTimeText(long frame, char *text, int size)
{
    // Hundredths of a second, cut (not rounded): the time the frame began.
    long hundredths = static_cast<long>(std::floor(static_cast<double>(std::max(frame, 1L) - 1) * 100 / retraceHz));
    std::snprintf(text, static_cast<size_t>(size), "%ld:%02ld.%02ld", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
}

void DrawOverlay(uint32_t *pixels, const Overlay &o)
{
    if (!o.shown) return;
    // This comes first, or the text and bar would be darkened too.
    ShadeBox(pixels, 0, overlayTop, screenWidth, screenHeight - overlayTop);
    char time[16], where[64], speed[16] = "";
    FrameTimeText(o.frame, time, sizeof time);
    if (o.lastFrame > 0) std::snprintf(where, sizeof where, "%s  frame %ld of %ld", time, o.frame, o.lastFrame);
    else std::snprintf(where, sizeof where, "%s  frame %ld", time, o.frame);
    DrawLine(pixels, overlayLineTops[0], where, o.paused ? "paused" : "");
    if (o.speedDivisor != 1) std::snprintf(speed, sizeof speed, "speed 1/%d", o.speedDivisor);
    DrawLine(pixels, overlayLineTops[1], o.chapter, speed);
    if (o.lastFrame > 0) DrawBar(pixels, o);
}
