// The CPU's scaler for the window without a GPU: the 320 x 200 frame (host
// pixels 0xFFRRGGBB) to the picture's size, each axis a whole number of
// output pixels per source pixel plus at most one blended pixel at each edge
// ("sharp bilinear": the blend is the share of the output pixel each source
// pixel covers, so every source row is equally tall on average and no row
// is ever a pixel taller than another).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/shared/window_settings.h"

// One axis: for each output pixel, the source pixel and the weight (0 to 256)
// the next source pixel has in it.
struct ScaleAxis {
    std::vector<uint16_t> index;
    std::vector<uint16_t> weight;
};

struct ScalePlan {
    int w = 0, h = 0;      // the picture's size in output pixels
    ScaleAxis columns, rows;
    // crt: each output row's brightness (0 to 256) on the 400 scanlines of the
    // double-scanned 200 rows; empty for the other looks.
    std::vector<uint16_t> rowLevel;
};

// Where the picture exactly is within the w x h whole pixels drawn (a 4:3
// picture 700 rows tall is 933.33 wide, centred in a window 1000 wide: it
// starts 33.33 pixels in, drawn from the whole pixel 33 on).
struct ExactPlace {
    double x, y, w, h;
};

// Plans `look` for a w x h picture (w, h at least 1), exactly at `exact`
// within it (null: exactly w x h). sharp and crt blend the edges; nearest
// takes whole source pixels only.
void PlanScale(ScalePlan *plan, LookKind look, int w, int h, const ExactPlace *exact = nullptr);

// Scales the 320 x 200 `frame` into the plan's w x h at `out`, whose rows are
// `pitch` pixels apart. `scratch` is the scaler's own (kept between frames
// to save allocations).
void ScaleFrame(const uint32_t *frame, const ScalePlan &plan, uint32_t *out, int pitch,
                std::vector<uint32_t> *scratch);
