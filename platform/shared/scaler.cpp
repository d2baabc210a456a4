// The CPU's scaler: whole pixels plus one blended edge pixel per axis.
#include "platform/shared/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/video.h"

namespace {
// Output pixel o of n covers [o, o + 1), that is [(o - offset) * s,
// (o + 1 - offset) * s) of the source's `source` pixels with s = source /
// exact: the picture is exactly `exact` output pixels long and starts
// `offset` pixels into the n (the n whole pixels round it). Its colour is the
// source pixel under its centre, blended with the neighbour across an edge
// inside it by the share it covers.
void PlanAxis(ScaleAxis *axis, int source, int n, double exact, double offset, bool blend)
{
    axis->index.assign(static_cast<size_t>(n), 0);
    axis->weight.assign(static_cast<size_t>(n), 0);
    double s = static_cast<double>(source) / exact;
    for (int o = 0; o < n; ++o) {
        double from = (o - offset) * s, to = (o + 1 - offset) * s, centre = (o + 0.5 - offset) * s;
        int i = std::clamp(static_cast<int>(std::floor(centre)), 0, source - 1);
        int weight = 0;
        if (blend) {
            if (from < i && i > 0) {
                // The edge at i: pixel i - 1 covers [from, i).
                --i;
                weight = static_cast<int>(std::lround((to - (i + 1)) / s * 256));
            } else if (to > i + 1 && i + 1 < source) {
                weight = static_cast<int>(std::lround((to - (i + 1)) / s * 256));
            }
        }
        weight = std::clamp(weight, 0, 256);
        if (weight == 256) {
            ++i;
            weight = 0;
        }
        axis->index[static_cast<size_t>(o)] = static_cast<uint16_t>(i);
        axis->weight[static_cast<size_t>(o)] = static_cast<uint16_t>(weight);
    }
}

// a and b mixed, b by `w` of 256.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t v = 256 - w;
    uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}

// a darkened to `level` of 256.
inline uint32_t Dim(uint32_t a, uint32_t level)
{
    uint32_t rb = (((a & 0xFF00FFu) * level) >> 8) & 0xFF00FFu;
    uint32_t g = (((a & 0x00FF00u) * level) >> 8) & 0x00FF00u;
    return 0xFF000000u | rb | g;
}
}  // namespace

void PlanScale(ScalePlan *plan, LookKind look, int w, int h, const ExactPlace *exact)
{
    plan->w = std::max(1, w);
    plan->h = std::max(1, h);
    ExactPlace place = exact ? *exact : ExactPlace{0, 0, static_cast<double>(plan->w), static_cast<double>(plan->h)};
    bool blend = look != lookNearest;
    PlanAxis(&plan->columns, screenWidth, plan->w, place.w, place.x, blend);
    PlanAxis(&plan->rows, screenHeight, plan->h, place.h, place.y, blend);
    plan->rowLevel.clear();
    if (look == lookCrt) {
        // 400 scanlines: full brightness on a line's centre, falling to
        // 40% between two lines.
        plan->rowLevel.resize(static_cast<size_t>(plan->h));
        for (int y = 0; y < plan->h; ++y) {
            double line = (y + 0.5 - place.y) * 2 * screenHeight / place.h;
            double d = 2 * std::fabs(line - std::floor(line) - 0.5);   // 0 on the centre, 1 between
            plan->rowLevel[static_cast<size_t>(y)] = static_cast<uint16_t>(std::lround(256 * (1 - 0.6 * d * d)));
        }
    }
}

void ScaleFrame(const uint32_t *frame, const ScalePlan &plan, uint32_t *out, int pitch,
                std::vector<uint32_t> *scratch)
{
    const size_t w = static_cast<size_t>(plan.w);
    // Every source row scaled across once.
    scratch->resize(w * screenHeight);
    uint32_t *across = scratch->data();
    const uint16_t *ci = plan.columns.index.data();
    const uint16_t *cw = plan.columns.weight.data();
    for (int y = 0; y < screenHeight; ++y) {
        const uint32_t *src = frame + y * screenWidth;
        uint32_t *dst = across + static_cast<size_t>(y) * w;
        for (size_t x = 0; x < w; ++x) {
            uint32_t a = src[ci[x]];
            dst[x] = cw[x] ? Mix(a, src[ci[x] + 1], cw[x]) : a;
        }
    }
    // Then down: a whole row is a copy, an edge row a blend of two.
    for (int y = 0; y < plan.h; ++y) {
        uint32_t *dst = out + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        size_t i = plan.rows.index[static_cast<size_t>(y)];
        uint32_t weight = plan.rows.weight[static_cast<size_t>(y)];
        const uint32_t *a = across + i * w;
        if (weight == 0) std::memcpy(dst, a, w * sizeof(uint32_t));
        else {
            const uint32_t *b = a + w;
            for (size_t x = 0; x < w; ++x) dst[x] = Mix(a[x], b[x], weight);
        }
        if (!plan.rowLevel.empty()) {
            uint32_t level = plan.rowLevel[static_cast<size_t>(y)];
            if (level < 256)
                for (size_t x = 0; x < w; ++x) dst[x] = Dim(dst[x], level);
        }
    }
}
