// The window's CPU scaler: one 320 x 200 frame to the picture's size, as the
// window without a GPU draws every frame (the time column is ns per frame).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/video.h"
#include "platform/shared/scaler.h"

namespace {
void Scale(benchmark::State &state, LookKind look)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<uint32_t> frame(screenBytes);
    for (int i = 0; i < screenBytes; ++i) frame[static_cast<size_t>(i)] = 0xFF000000u | (static_cast<uint32_t>(i) * 2654435761u >> 8);
    ScalePlan plan;
    PlanScale(&plan, look, w, h);
    std::vector<uint32_t> out(static_cast<size_t>(w) * static_cast<size_t>(h)), scratch;
    for (auto _ : state) {
        ScaleFrame(frame.data(), plan, out.data(), w, &scratch);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ScaleSharp(benchmark::State &state) { Scale(state, lookSharp); }
void BM_ScaleCrt(benchmark::State &state) { Scale(state, lookCrt); }
void BM_ScaleNearest(benchmark::State &state) { Scale(state, lookNearest); }
}  // namespace

// 1280 x 960, the window's starting size; 933 x 700, the 4:3 picture of a
// 1000 x 700 window; nearest at its whole factor 4 (1280 x 800).
BENCHMARK(BM_ScaleSharp)->Args({1280, 960})->Args({933, 700});
BENCHMARK(BM_ScaleCrt)->Args({1280, 960});
BENCHMARK(BM_ScaleNearest)->Args({1280, 800});
