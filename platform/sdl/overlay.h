// The timeline's overlay over the picture: where the show stands (its time,
// its frame, a bar with the chapters' marks), the chapter's name, the speed
// and "paused", drawn by the window into its own 320 x 200 host pixels under
// the frame's bottom rows, like the note: never into screen memory, never
// into a screenshot.
#pragma once
#include <cstdint>

#include "platform/timeline.h"

// The overlay's box: the frame's rows from overlayTop to the bottom, the
// picture under it at a quarter.
constexpr int overlayTop = 166;
// Its two lines of text, each overlayChars 8 x 8 glyphs from overlayLeft:
// the time, the frame and "paused" on the first; the chapter and the speed
// on the second. Text on the right ends at the line's last glyph.
constexpr int overlayLeft = 4;
constexpr int overlayChars = 39;
constexpr int overlayLineTops[2] = {169, 190};
// The bar between them: the show's frames from 1 to the last, left to right.
constexpr int overlayBarTop = 180;
constexpr int overlayBarRows = 6;

// What the overlay shows; `shown` false: nothing.
struct Overlay {
    bool shown = false;
    long frame = 0;
    long lastFrame = 0;            // 0: not known yet (no bar, no "of N")
    bool paused = false;
    int speedDivisor = 1;
    char chapter[24] = "";         // the chapter of `frame`, "" before the first
    int markCount = 0;
    long marks[timelineMostChapters] = {};   // the chapters' starts (0: not known yet)

    bool operator==(const Overlay &other) const;
};

// The overlay for `view`, shown or not.
Overlay OverlayOf(const TimelineView &view, bool shown);

// "m:ss.cc", the time of video frame `frame` (from 1) at the VGA's
// 70.086 Hz, into `text` (`size` bytes; 12 are enough).
void FrameTimeText(long frame, char *text, int size);

// Draws `overlay` over the 320 x 200 host pixels `pixels`; nothing when it
// is not shown.
void DrawOverlay(uint32_t *pixels, const Overlay &overlay);
