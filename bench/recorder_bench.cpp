// The recorder: its own work per frame (the sharp scaling into a video frame,
// the PNG of a frame), and whole recordings of the show by tessaly-record,
// timed against the show's own length (the targets: to MP4 in under a third
// of it, to PNG frames and WAV in under 5 s).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/shared/png.h"
#include "record/scale.h"
#include "tests/run_program.h"
#include "tests/test_files.h"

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
    ScratchFolder dir("recorder-bench");
    std::string path = dir.Path("frame.png");
    for (auto _ : state) WritePalettedPng(path.c_str(), screen.pixels.data(), 320, 200, screen.dac, 5, 6);
}
BENCHMARK(PalettedPngOfAFrame)->Unit(benchmark::kMillisecond);

// tessaly-record beside this program's folder, the data beside this file's.
std::string RecorderBinary()
{
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    std::string build = exe.substr(0, exe.rfind("/bench/"));
    return build + "/record/tessaly-record";
}

std::string DataDir()
{
    std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/data";
}

// Runs the recorder once with `outputs` into a fresh folder; returns the
// frames it recorded, by its closing line, or 0 when it fails.
long RecordOnce(const std::vector<std::string> &outputs)
{
    ScratchFolder dir("recorder-bench");
    run_program::Options options;
    options.program = RecorderBinary();
    options.argv0 = "tessaly-record";
    options.args = {"--data", DataDir()};
    for (const std::string &o : outputs) options.args.push_back(o[0] == '-' ? o : dir.Path(o));
    options.input = run_program::Input::null;
    options.base = run_program::Environment::inherited;
    options.timeoutSeconds = 600;
    run_program::Outcome o = run_program::Run(options);
    if (!o.exited || o.code != 0) return 0;
    // "tessaly-record: recorded 3022 frames (0:43 of the show) in 2.4 s"
    long frames = 0;
    size_t at = o.err.rfind("tessaly-record: recorded ");
    if (at != std::string::npos) std::sscanf(o.err.c_str() + at, "tessaly-record: recorded %ld frames", &frames);
    return frames;
}

// One whole recording a round; "show_s" is the show's own length and
// "of_show" the time taken over it.
void WholeShow(benchmark::State &state, std::vector<std::string> outputs)
{
    double seconds = 0, show = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long frames = RecordOnce(outputs);
        if (frames == 0) {
            state.SkipWithError("tessaly-record failed");
            break;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        show = static_cast<double>(frames) / (25175000.0 / 359200.0);
        state.SetIterationTime(seconds);
    }
    state.counters["show_s"] = show;
    state.counters["of_show"] = show > 0 ? seconds / show : 0;
}
BENCHMARK_CAPTURE(WholeShow, ToMp4, std::vector<std::string>{"--video", "show.mp4"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WholeShow, ToPngFramesAndWav, std::vector<std::string>{"--frames", "frames", "--wav", "music.wav"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}  // namespace
