// How long a music volume change takes to reach the sound device: SDL's disk
// audio driver writes what the device plays to a file, in real time; the
// engine sets the volume to 0 while the music plays, and the frame where the
// level starts to fall is set against the time of the call, counted from
// the start of the output. The time column is that latency (manual time).
// Also: how long closing the output takes (no wait for queued sound).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sound/engine/engine.h"
#include "tests/test_files.h"

namespace {
using Clock = std::chrono::steady_clock;

void BM_VolumeToDevice(benchmark::State &state)
{
    ScratchFolder dir("latency-bench");
    std::string raw = dir.Path() + "/device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    double closeMs = 0;
    for (auto _ : state) {
        int16_t port = 0, irq = 0, dma = 0;
        if (EngineLoadDriver(TESSALY_DATA_DIR "/SB16.MSE", 0, 45, 4096, &port, &irq, &dma) != 0) {
            state.SkipWithError("no disk audio device");
            return;
        }
        FILE *file = std::fopen(TESSALY_DATA_DIR "/ascensio.gdm", "rb");
        uint16_t flag = 0;
        ModuleHeader header;
        EngineLoadModule(file, 0, &flag, &header);
        std::fclose(file);
        if (flag != 0) {
            state.SkipWithError("the module does not load");
            return;
        }
        EngineSetMusicVolume(64);   // the last round ended at 0
        EngineStartOutput(8, 0);
        Clock::time_point start = Clock::now();
        EngineStartMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        double called = std::chrono::duration<double>(Clock::now() - start).count();
        EngineSetMusicVolume(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EngineStopOutput();
        Clock::time_point closing = Clock::now();
        EngineUnloadDriver();
        closeMs = std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
        // The device's frames: the fall starts where the last loud frame is
        // followed by frames that only get quieter to silence.
        std::vector<uint8_t> bytes = ReadFileBytes(raw);
        size_t frames = bytes.size() / 4;
        auto level = [&](size_t f) {
            int16_t l = static_cast<int16_t>(bytes[f * 4] | (bytes[f * 4 + 1] << 8));
            int16_t r = static_cast<int16_t>(bytes[f * 4 + 2] | (bytes[f * 4 + 3] << 8));
            return std::abs(l) + std::abs(r);
        };
        size_t loud = 0;
        for (size_t f = 0; f < frames; ++f) loud += level(f) != 0;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["loud"] = static_cast<double>(loud);
        size_t silentFrom = frames;
        while (silentFrom > 0 && level(silentFrom - 1) == 0) --silentFrom;
        // The ramp to 0 lasts 5 ms; the device plays 45 kHz as asked.
        double fallAt = static_cast<double>(silentFrom) / 45000.0 - 0.005;
        state.SetIterationTime(fallAt - called);
        state.counters["call_s"] = called;
        state.counters["fall_s"] = fallAt;
        state.counters["close_ms"] = closeMs;
    }
}
BENCHMARK(BM_VolumeToDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
}  // namespace
