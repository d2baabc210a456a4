// The picture warp per frame: WarpPicture against the straightforward loop,
// on the tables of the credits' ripple.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "fx/warp_baseline.h"
#include "fx/warp.h"

namespace {
// A picture and a table as in the middle of the ripple (amplitude 48).
struct WarpSetUp {
    std::vector<uint8_t> source, destination, check;
    WarpSetUp() : source(64320), destination(64320), check(64320)
    {
        for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>((i * 37) ^ (i >> 7));
        BuildWarpTable(48, 180);
        warpPhase = 0;
    }
};

template <int16_t (*warp)(int16_t, uint8_t *, const uint8_t *)> void BM_Warp(benchmark::State &state)
{
    WarpSetUp s;
    // Both loops must agree on every byte for every phase before either is
    // timed.
    for (int phase = 0; phase < 37; ++phase) {
        int16_t saved = warpPhase;
        WarpPicture(1, s.destination.data(), s.source.data());
        warpPhase = saved;
        WarpPictureBaseline(1, s.check.data(), s.source.data());
        if (std::memcmp(s.destination.data(), s.check.data(), 64000) != 0) {
            state.SkipWithError("WarpPicture and the baseline differ");
            return;
        }
    }
    for (auto _ : state) {
        warp(1, s.destination.data(), s.source.data());
        benchmark::DoNotOptimize(s.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 64000);
}
}  // namespace

BENCHMARK(BM_Warp<WarpPicture>)->Name("WarpPicture");
BENCHMARK(BM_Warp<WarpPictureBaseline>)->Name("WarpPictureBaseline");
