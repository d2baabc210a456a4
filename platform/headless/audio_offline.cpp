// The offline sink: an audio output with no device, pulled a buffer at a
// time as the virtual clock moves.
#include "platform/headless/offline_sink.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio_output.h"
#include "platform/clock.h"

namespace {
// Audio is pulled only from inside PassTime, on the caller's own call, so Lock and Unlock have
// nothing to hold off.
struct OfflineSink final : AudioOutput {
    void (*sink)(const int16_t *, int, void *) = nullptr;
    void *sinkUser = nullptr;
    int rateHz = 0;
    uint64_t framesDone = 0;   // frames handed to the sink, counted from clock time 0
    std::vector<int16_t> scratch;

    AudioSource source = nullptr;
    void *sourceUser = nullptr;
    bool isOpen = false;
    bool paused = true;
    int bufferFrames = 0;

    // The first argument, the wanted rate, is ignored: the answer in `rate` is the one
    // AudioUseOfflineSink set. The output starts paused, so the source isn't called until Resume.
    bool Open(int, int wantBufferFrames, AudioSource pull, void *user, int *rate, int *frames) override
    {
        source = pull;
        sourceUser = user;
        paused = true;
        bufferFrames = std::max(1, wantBufferFrames);
        *rate = rateHz;
        *frames = bufferFrames;
        isOpen = true;
        return true;
    }
    void Pause() override { paused = true; }
    void Resume() override { paused = false; }
    void Lock() override {}
    void Unlock() override {}
    void Close() override
    {
        isOpen = false;
        paused = true;
        source = nullptr;
        sourceUser = nullptr;
    }
    bool Lost() override { return false; }

    void PassTime(uint64_t units, uint64_t unitsPerSecond) override
    {
        if (!sink || rateHz <= 0) return;
        // `units` is the clock's whole time, not a step, so `due` is a running total and rounding
        // never builds up from call to call.
        uint64_t due = FramesInClockUnits(units, static_cast<uint64_t>(rateHz), unitsPerSecond);
        while (framesDone < due) {
            // As a device would: a buffer at a time.
            uint64_t buffer = static_cast<uint64_t>(bufferFrames > 0 ? bufferFrames : 4096);
            // With 1000 frames due and a buffer of 512, the chunks are 512 and 488.
            int chunk = static_cast<int>(std::min<uint64_t>(due - framesDone, buffer));
            // Two samples a frame, zeroed first, so a closed or paused output still hands the sink
            // silence of the right length.
            scratch.assign(static_cast<size_t>(chunk) * 2, 0);
            if (isOpen && !paused && source) source(scratch.data(), chunk, sourceUser);
            sink(scratch.data(), chunk, sinkUser);
            framesDone += static_cast<uint64_t>(chunk);
        }
    }
};

OfflineSink offline;
}  // namespace

void AudioUseOfflineSink(int rateHz, void (*to)(const int16_t *samples, int frames, void *user), void *user)
{
    AudioUseOutput(to ? &offline : nullptr);
    offline.sink = to;
    offline.sinkUser = user;
    offline.rateHz = rateHz;
    // Counting starts at the clock's present frame, or the first PassTime would deliver all the
    // time before this call: at 2.5 s and 44100 Hz it starts from 110250.
    offline.framesDone = static_cast<uint64_t>(std::floor(ClockSeconds() * rateHz));
}
