// The fire filter over the 199 rows the cube scenes burn, against the plain
// loop, in ns per pixel.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bench/fire_baseline.h"
#include "fx/fire.h"

namespace {
constexpr int blockBytes = 201 * 320;
constexpr int pixelsPerPass = 199 * 320;

typedef void (*Filter)(uint8_t *, int16_t, int16_t, int16_t);

// A fire that has burnt for a while with the decay given: scattered lines of
// heat, then 30 passes. With decay 3 it crackles on for good, as in the show.
std::vector<uint8_t> BurntBlock(int16_t decay)
{
    std::vector<uint8_t> d(blockBytes, 0);
    std::mt19937 random(70);
    for (int line = 0; line < 40; ++line) {
        int start = static_cast<int>(random() % 63000);
        for (int n = 0; n < 120; ++n) d[start + n * (line % 2 ? 1 : 321)] = 255;
    }
    for (int pass = 0; pass < 30; ++pass) FireFilterBaseline(d.data(), 0, 199, decay);
    return d;
}

void Run(benchmark::State &state, Filter filter)
{
    const int16_t decay = static_cast<int16_t>(state.range(0));
    std::vector<uint8_t> fire = BurntBlock(decay);

    // Both must give the same bytes, pass after pass.
    std::vector<uint8_t> fast = fire, plain = fire;
    for (int pass = 0; pass < 20; ++pass) {
        FireFilter(fast.data(), 0, 199, decay);
        FireFilterBaseline(plain.data(), 0, 199, decay);
    }
    if (fast != plain) {
        state.SkipWithError("FireFilter and the plain loop differ");
        return;
    }

    // The fire goes on burning in place, as it does in the show (with decay
    // 1 or 2 it slowly dies down over the run).
    for (auto _ : state) {
        filter(fire.data(), 0, 199, decay);
        benchmark::DoNotOptimize(fire.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixelsPerPass);
    // A rate of giga-pixels per second, inverted: nanoseconds per pixel.
    state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixelsPerPass * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FireFilter(benchmark::State &state)
{
    Run(state, FireFilter);
}

void BM_FireFilterBaseline(benchmark::State &state)
{
    Run(state, FireFilterBaseline);
}
}  // namespace

BENCHMARK(BM_FireFilter)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_FireFilterBaseline)->Arg(1)->Arg(2)->Arg(3);
