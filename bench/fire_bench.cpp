// The fire filter over the 199 rows the cube scenes burn, against the plain
// loop written straight from its steps, per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "fx/fire_baseline.h"
#include "fx/cube.h"
#include "fx/fire.h"
#include "gfx/double_buffer.h"

namespace {
constexpr int blockBytes = 201 * 320;
constexpr int pixelsPerPass = 199 * 320;
constexpr int passesBetweenRestarts = 50;

typedef void (*Filter)(uint8_t *, int16_t, int16_t, int16_t);

// The fire as the show has it: the full-size cube has burnt with `decay` for
// 150 frames (with decay 3 the screen crackles all over, as in step 2).
std::vector<uint8_t> BurntBlock(int16_t decay)
{
    if (!doubleBufferPixels) CreateDoubleBuffer(200);
    ClearDoubleBuffer(0);
    std::memset(doubleBufferPixels + 64000, 0, 320);
    cubeAngle = 0.0f;
    for (int frame = 0; frame < 150; ++frame) {
        CubeStep(1, 255, 0, 2.0f);
        FireFilterBaseline(doubleBufferPixels, 0, 199, decay);
    }
    return std::vector<uint8_t>(doubleBufferPixels, doubleBufferPixels + blockBytes);
}

void Measure(benchmark::State &state, Filter filter)
{
    const int16_t decay = static_cast<int16_t>(state.range(0));
    const std::vector<uint8_t> start = BurntBlock(decay);

    // Both must give the same bytes, pass after pass.
    std::vector<uint8_t> fast = start, plain = start;
    for (int pass = 0; pass < passesBetweenRestarts; ++pass) {
        FireFilter(fast.data(), 0, 199, decay);
        FireFilterBaseline(plain.data(), 0, 199, decay);
        if (fast != plain) {
            state.SkipWithError("FireFilter and the plain loop differ");
            return;
        }
    }

    // The fire burns on in place; every 50 passes it starts again from the
    // show's state (untimed), so that it does not die down over the run.
    std::vector<uint8_t> fire = start;
    int passes = 0;
    for (auto _ : state) {
        filter(fire.data(), 0, 199, decay);
        benchmark::ClobberMemory();
        if (++passes == passesBetweenRestarts) {
            state.PauseTiming();
            fire = start;
            passes = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * pixelsPerPass);
    // Pixels per second, inverted: the time of one pixel.
    state.counters["per_pixel"] =
        benchmark::Counter(pixelsPerPass, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FireFilter(benchmark::State &state)
{
    Measure(state, FireFilter);
}

void BM_FireFilterBaseline(benchmark::State &state)
{
    Measure(state, FireFilterBaseline);
}
}  // namespace

BENCHMARK(BM_FireFilter)->ArgName("decay")->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_FireFilterBaseline)->ArgName("decay")->Arg(1)->Arg(2)->Arg(3);
