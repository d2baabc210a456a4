// One load of the board with LoadPictureInto, as the credits reload it
// between two frames.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/pcx.h"

namespace {
// The board beside this file's folder: <source>/data/green_ic.dat.
std::string BoardPath()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/data/green_ic.dat";
}

void BM_LoadPictureInto(benchmark::State &state)
{
    std::string path = BoardPath();
    std::vector<uint8_t> destination(64000);
    for (auto _ : state) {
        LoadPictureInto(path.c_str(), destination.data());
        benchmark::DoNotOptimize(destination.data());
    }
}
}  // namespace

BENCHMARK(BM_LoadPictureInto)->Unit(benchmark::kMicrosecond);
