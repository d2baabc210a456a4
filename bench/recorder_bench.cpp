// The recorder: its own work per frame (the sharp scaling into a video frame,
// the PNG of a frame), and whole recordings of the show by tessaly-record,
// timed against the show's own length (the targets: to MP4 in under a third
// of it, to PNG frames and WAV in under 5 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

#include "platform/png.h"
#include "record/scale.h"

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
long RecordOnce(const std::vector<std::string> &outputs, const std::string &dir)
{
    std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0) return 0;
    mkdir(dir.c_str(), 0777);
    std::vector<std::string> args = {"tessaly-record", "--data", DataDir()};
    for (const std::string &o : outputs) args.push_back(o[0] == '-' ? o : dir + "/" + o);
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string report = dir + ".report";
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    pid_t pid;
    std::string binary = RecorderBinary();
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 0;
    // "tessaly-record: recorded 3022 frames (0:43 of the show) in 2.4 s"
    FILE *f = std::fopen(report.c_str(), "r");
    long frames = 0;
    char line[512];
    while (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "tessaly-record: recorded %ld frames", &frames);
    if (f) std::fclose(f);
    unlink(report.c_str());
    return frames;
}

// One whole recording a round; "show_s" is the show's own length and
// "of_show" the time taken over it.
void WholeShow(benchmark::State &state, std::vector<std::string> outputs)
{
    std::string dir = "/tmp/recorder-bench-" + std::to_string(getpid());
    double seconds = 0, show = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        long frames = RecordOnce(outputs, dir);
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
    if (std::system(("rm -rf '" + dir + "'").c_str()) != 0) state.SkipWithError("cannot clean up");
}
BENCHMARK_CAPTURE(WholeShow, ToMp4, std::vector<std::string>{"--video", "show.mp4"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(WholeShow, ToPngFramesAndWav, std::vector<std::string>{"--frames", "frames", "--wav", "music.wav"})
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
}  // namespace
