// The recorder's own work per frame: the sharp scaling into a video frame and
// the PNG of a frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/png.h"
#include "platform/recorder_scale.h"

namespace {
// A screen of fire-like noise with a full palette.
struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
    uint8_t dac[768];
    Screen()
    {
        uint32_t s = 1;
        for (auto &p : pixels) {
            s = s * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(s >> 24);
        }
        for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7) & 63);
    }
};

void ScaleToVideoFrame(benchmark::State &state)
{
    Screen screen;
    FrameScaler scaler;
    FrameScalerInit(&scaler, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::vector<uint8_t> yuv(static_cast<size_t>(Yuv420Bytes(scaler)));
    for (auto _ : state) {
        ScaleToYuv420(&scaler, screen.pixels.data(), screen.dac, yuv.data());
        benchmark::DoNotOptimize(yuv.data());
    }
}
BENCHMARK(ScaleToVideoFrame)->Args({1280, 960})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void PalettedPngOfAFrame(benchmark::State &state)
{
    Screen screen;
    std::string path = "/tmp/recorder-bench-" + std::to_string(getpid()) + ".png";
    for (auto _ : state) WritePalettedPng(path.c_str(), screen.pixels.data(), 320, 200, screen.dac, 5, 6);
    unlink(path.c_str());
}
BENCHMARK(PalettedPngOfAFrame)->Unit(benchmark::kMillisecond);
}  // namespace
