// How long a music volume change takes to reach the sound device: SDL's disk
// audio driver, writing into a pipe that this benchmark reads, stands in for
// the device. The engine sets the volume to 0 while the music plays; the
// frame where the level starts to fall is found in what the device received,
// and the time column (manual time) is from the call to the moment the device
// got that frame.
//
// The frame's place in the stream is not a clock: the disk driver sleeps a
// whole number of milliseconds per buffer (22 ms for a buffer of 22.76 ms at
// 45 kHz), so it runs ahead of real time by about 3 % and, on a loaded
// machine, behind by its late wake-ups. The old figure, the frame's place
// counted as time from the start of the music, is kept as `by_place_ms` to
// show that.
// Also: how long closing the output takes (no wait for queued sound).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The device's buffer: the driver's 4,096 bytes, which the disk driver gives
// as asked.
constexpr size_t deviceFrames = 1024;

// What came out of the pipe, and when each piece arrived.
struct Received {
    std::vector<uint8_t> bytes;
    std::vector<size_t> pieceEnds;           // bytes received by each arrival
    std::vector<Clock::time_point> pieceAt;  // when
};

void ReadPipe(const std::string &path, Received *got)
{
    int fd = open(path.c_str(), O_RDONLY);   // waits for the device to open it
    if (fd < 0) return;
    uint8_t chunk[1 << 16];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        Clock::time_point at = Clock::now();
        got->bytes.insert(got->bytes.end(), chunk, chunk + n);
        got->pieceEnds.push_back(got->bytes.size());
        got->pieceAt.push_back(at);
    }
    close(fd);
}

void BM_VolumeToDevice(benchmark::State &state)
{
    ScratchFolder dir("latency-bench");
    std::string raw = dir.Path() + "/device.raw";
    if (mkfifo(raw.c_str(), 0600) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    double closeMs = 0;
    for (auto _ : state) {
        Received got;
        std::thread reader(ReadPipe, raw, &got);
        int16_t port = 0, irq = 0, dma = 0;
        if (EngineLoadDriver(TESSALY_DATA_DIR "/SB16.MSE", 0, 45, 4096, &port, &irq, &dma) != 0) {
            state.SkipWithError("no disk audio device");
            int fd = open(raw.c_str(), O_WRONLY);   // lets the reader go
            if (fd >= 0) close(fd);
            reader.join();
            return;
        }
        FILE *file = std::fopen(TESSALY_DATA_DIR "/ascensio.gdm", "rb");
        uint16_t flag = 0;
        ModuleHeader header;
        EngineLoadModule(file, 0, &flag, &header);
        std::fclose(file);
        if (flag != 0) {
            state.SkipWithError("the module does not load");
            EngineUnloadDriver();
            reader.join();
            return;
        }
        EngineSetMusicVolume(64);   // the last round ended at 0
        EngineStartOutput(8, 0);
        Clock::time_point start = Clock::now();
        EngineStartMusic();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Clock::time_point call = Clock::now();
        EngineSetMusicVolume(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EngineStopOutput();
        Clock::time_point closing = Clock::now();
        EngineUnloadDriver();
        closeMs = std::chrono::duration<double, std::milli>(Clock::now() - closing).count();
        reader.join();
        // The device's frames: the fall starts where the last loud frame is
        // followed by frames that only get quieter to silence.
        const std::vector<uint8_t> &bytes = got.bytes;
        size_t frames = bytes.size() / 4;
        auto level = [&](size_t f) {
            int16_t l = static_cast<int16_t>(bytes[f * 4] | (bytes[f * 4 + 1] << 8));
            int16_t r = static_cast<int16_t>(bytes[f * 4 + 2] | (bytes[f * 4 + 3] << 8));
            return std::abs(l) + std::abs(r);
        };
        size_t silentFrom = frames;
        while (silentFrom > 0 && level(silentFrom - 1) == 0) --silentFrom;
        // The ramp to 0 lasts 5 ms; the device plays 45 kHz as asked.
        size_t rampFrames = 225;
        size_t fallFrame = silentFrom > rampFrames ? silentFrom - rampFrames : 0;
        // The ramp starts with a pull of the device and is shorter than one:
        // its last sounding frame is in the buffer where it started (its
        // first is not found exactly: the ramp's tail rounds to silence).
        // The driver's file is buffered, so a piece that came out of the pipe
        // can hold several of the device's buffers, written one period apart:
        // the one with the fall was written that many periods before the
        // piece arrived.
        size_t piece = 0;
        while (piece < got.pieceEnds.size() && got.pieceEnds[piece] <= (silentFrom - 1) * 4) ++piece;
        if (silentFrom == 0 || silentFrom == frames || piece == 0 || piece == got.pieceEnds.size()) {
            state.SkipWithError("no fall to silence in the device's sound");
            return;
        }
        for (size_t end : got.pieceEnds) {
            if (end % (deviceFrames * 4) != 0) {
                state.SkipWithError("the device's buffer is not the one asked for");
                return;
            }
        }
        // The device's period: the time per buffer over the whole stream.
        double period = std::chrono::duration<double>(got.pieceAt.back() - got.pieceAt.front()).count() /
                        static_cast<double>((got.pieceEnds.back() - got.pieceEnds.front()) / (deviceFrames * 4));
        size_t fallBufferEnd = ((silentFrom - 1) / deviceFrames + 1) * deviceFrames;
        double later = static_cast<double>(got.pieceEnds[piece] / 4 - fallBufferEnd) / deviceFrames * period;
        double latency = std::chrono::duration<double>(got.pieceAt[piece] - call).count() - later;
        state.SetIterationTime(latency);
        double called = std::chrono::duration<double>(call - start).count();
        // lead_in_ms: the device's frames before the music's first sound
        // (the output runs from its start, the music from the first pull
        // after EngineStartMusic).
        size_t firstLoud = 0;
        while (firstLoud < frames && level(firstLoud) == 0) ++firstLoud;
        state.counters["by_place_ms"] = (static_cast<double>(fallFrame) / 45000.0 - called) * 1000.0;
        state.counters["lead_in_ms"] = static_cast<double>(firstLoud) / 45.0;
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["period_ms"] = period * 1000.0;
        state.counters["close_ms"] = closeMs;
    }
}
BENCHMARK(BM_VolumeToDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(20);
}  // namespace

