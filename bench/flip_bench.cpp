// The cost of one frame on its way to the window: the flip of the
// DoubleBuffer into screen memory, and screen memory through the DAC into the
// window's pixels (what the presenter uploads).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/double_buffer.h"
#include "gfx/screen.h"
#include "platform/dac.h"
#include "platform/machine.h"
#include "platform/shared/monitor.h"
#include "platform/video.h"

namespace {
// A headless stand-in on the virtual clock with fast pace, so that the flip
// waits for nothing; a DoubleBuffer and a DAC full of changing values.
void SetUpFrame()
{
    static bool done = false;
    if (done) return;
    done = true;
    MachineSettings settings;
    settings.display = displayNone;
    settings.clock = clockVirtual;
    settings.pace = paceFast;
    char error[256];
    if (!MachineStart(&settings, error, sizeof error) || !CreateDoubleBuffer(200)) {
        std::fprintf(stderr, "flip_bench: cannot set up: %s\n", error);
        std::exit(1);
    }
    SetVideoMode(0x13);
    for (int i = 0; i < 64000; ++i) doubleBufferPixels[i] = static_cast<uint8_t>(i * 7 + i / 320);
    for (int i = 0; i < 256; ++i) {
        PaletteEntry entry = {static_cast<uint8_t>(i & 63), static_cast<uint8_t>(i >> 2),
                              static_cast<uint8_t>((i * 5) & 63)};
        SetPaletteEntry(static_cast<int16_t>(i), &entry);
    }
}

void BM_FlipAndShow(benchmark::State &state)
{
    SetUpFrame();
    std::vector<uint32_t> pixels(screenBytes);
    for (auto _ : state) {
        FlipToScreen(doubleBufferPixels);
        ScreenToPixels(VideoMemory(), DacBytes(), pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    // One iteration is one frame: the time column is ns per frame.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlipAndShow);

void BM_Flip(benchmark::State &state)
{
    SetUpFrame();
    for (auto _ : state) {
        FlipToScreen(doubleBufferPixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Flip);

void BM_ScreenToPixels(benchmark::State &state)
{
    SetUpFrame();
    std::vector<uint32_t> pixels(screenBytes);
    for (auto _ : state) {
        ScreenToPixels(VideoMemory(), DacBytes(), pixels.data());
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenToPixels);
}  // namespace
